// convkit_budget_*: where an AVI file's video and audio reach a size, as
// `convkit size-to-frame` reports it: filesize2frame's key frame, its time at
// the true rate, and on request the walk at the true rate.
#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "api/context.h"
#include "api/json_text.h"
#include "avi/true_rate_answers.h"
#include "avi/video_check.h"

// Owns all that the getters hand out: the strings from convkit_budget_warning and
// convkit_budget_json point into it and end with convkit_budget_free.
struct convkit_budget {
    avi::SizeAnswer answer;
    std::string json;
};

namespace {

// Three answers, not two: no value becomes null, so a reader can tell "not known" from "false".
// The result is already JSON, which is why it goes in through raw().
std::string flag(const std::optional<bool>& value) { return value ? (*value ? "true" : "false") : "null"; }

// The name, size and bit rate are those of the call; the other figures come from the same answer
// the getters read, so both agree.
std::string budget_json(const std::string& name, std::int64_t size, std::int64_t audio_kbps,
                        const avi::SizeAnswer& answer) {
    api::JsonObject out;
    out.text("input", name);
    out.integer("size_limit_bytes", size);
    out.integer("audio_kbps", audio_kbps);
    out.number("frame_rate", answer.frame_rate, 6);
    out.integer("frame_rate_whole", static_cast<std::int64_t>(answer.frame_rate_whole));
    out.integer("frame_count", static_cast<std::int64_t>(answer.frame_count));
    out.raw("fits", flag(answer.fits));
    out.integer("frame", answer.frame);
    out.time("frame", answer.frame_seconds);
    out.raw("true_rate_fits", flag(answer.true_rate_fits));
    out.integer("true_rate_frame", answer.true_rate_frame);
    out.time("true_rate_frame", answer.true_rate_frame_seconds);
    out.texts("warnings", answer.warnings);
    // The walk goes through the file service, not the exports, which alone write messages.
    out.texts("messages", {});
    return out.str();
}

}  // namespace

extern "C" {

convkit_status convkit_avi_size_to_frame(convkit_context* ctx, const char* path, int64_t size_bytes, int audio_kbps,
                                         int true_rate, convkit_budget** budget) {
    // Cleared first, so that a failed call leaves null and the caller never holds a stale result.
    if (budget != nullptr) *budget = nullptr;
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (path == nullptr || budget == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no file name or no result");
        // The upper bound matters only where long has 32 bits: there 2147483648 is refused, while
        // a 64-bit long covers the whole range. A size of 0 passes.
        if (size_bytes < 0 || size_bytes > LONG_MAX)
            return ctx->fail(CONVKIT_ERROR_ARGUMENT, "not a size: '" + std::to_string(size_bytes) + "'");
        if (audio_kbps < 0)
            return ctx->fail(CONVKIT_ERROR_ARGUMENT, "not a valid audio bit rate (kbit/s): '" +
                                                         std::to_string(audio_kbps) + "'");
        // Reads and clears the request in one step, so a cancellation asked for earlier stops this
        // call and does not also stop the next one.
        if (ctx->cancel_requested.exchange(false)) return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
        const std::string name = path;
        if (ctx->require_readable(name) != CONVKIT_OK) return ctx->status;
        // The two refusals below come before size_answer, which is thus not asked about a file
        // that is no AVI or has no video.
        const avi::VideoCheck check = avi::check_video(avi::default_file_service(), path);
        if (check.status == avi::VideoStatus::not_avi)
            return ctx->fail(CONVKIT_ERROR_FORMAT, "'" + name + "' is not an AVI file");
        if (check.status == avi::VideoStatus::no_video)
            return ctx->fail(CONVKIT_ERROR_FORMAT, "'" + name + "' has no video stream");
        // The unique_ptr frees the result if size_answer reports a failure or something throws;
        // release() passes ownership on only when the answer and its JSON are complete.
        auto result = std::make_unique<convkit_budget>();
        result->answer =
            avi::size_answer(check, name, name, size_bytes, std::to_string(size_bytes), audio_kbps, true_rate != 0);
        if (result->answer.failure) return ctx->fail(CONVKIT_ERROR_FORMAT, *result->answer.failure);
        // The warnings are sent to the sink now and also stay in the answer for
        // convkit_budget_warning.
        for (const std::string& warning : result->answer.warnings)
            ctx->sink.message(platform::MessageLevel::warning, warning);
        // Built once here, so convkit_budget_json can return a pointer without allocating or
        // failing.
        result->json = budget_json(name, size_bytes, audio_kbps, result->answer);
        *budget = result.release();
        return CONVKIT_OK;
    });
}

void convkit_budget_free(convkit_budget* budget) { delete budget; }
// As in the other getters with an out parameter, a null budget gives 0 and leaves the caller's
// variable unwritten.
int convkit_budget_frame_rate(const convkit_budget* b, double* fps) {
    return b ? optional_figure(b->answer.frame_rate, fps) : 0;
}
int64_t convkit_budget_frame_rate_whole(const convkit_budget* b) {
    return b ? static_cast<int64_t>(b->answer.frame_rate_whole) : 0;
}
int64_t convkit_budget_frame_count(const convkit_budget* b) { return b ? b->answer.frame_count : 0; }
int convkit_budget_fits(const convkit_budget* b) { return b && b->answer.fits; }
int convkit_budget_frame(const convkit_budget* b, int64_t* frame) { return b ? optional_figure(b->answer.frame, frame) : 0; }
int convkit_budget_frame_seconds(const convkit_budget* b, double* seconds) {
    return b ? optional_figure(b->answer.frame_seconds, seconds) : 0;
}
int convkit_budget_true_rate_fits(const convkit_budget* b, int* fits) {
    return b ? optional_figure(b->answer.true_rate_fits, fits) : 0;
}
int convkit_budget_true_rate_frame(const convkit_budget* b, int64_t* frame) {
    return b ? optional_figure(b->answer.true_rate_frame, frame) : 0;
}
int convkit_budget_true_rate_frame_seconds(const convkit_budget* b, double* seconds) {
    return b ? optional_figure(b->answer.true_rate_frame_seconds, seconds) : 0;
}
size_t convkit_budget_warning_count(const convkit_budget* b) { return b ? b->answer.warnings.size() : 0; }
// With two warnings, 0 and 1 give text and 2 gives null, so a caller may also loop until null.
const char* convkit_budget_warning(const convkit_budget* b, size_t index) {
    return b && index < b->answer.warnings.size() ? b->answer.warnings[index].c_str() : nullptr;
}
// A null budget gives an empty string, not null, so the result can be used as a C string either
// way.
const char* convkit_budget_json(const convkit_budget* b) { return b ? b->json.c_str() : ""; }

}  // extern "C"
