// convkit_avi_*: an AVI file's timing as `convkit avi-info` reports it, the
// true rate's figures beside the whole-number ones of get_avi_info.
#include <memory>
#include <string>

#include "api/context.h"
#include "api/json_text.h"
#include "avi/video_check.h"
#include "avi/video_rate.h"

// The result of convkit_avi_read, owned by the caller until convkit_avi_free. The warning and JSON
// pointers given out below point into it and end with it.
struct convkit_avi {
    avi::TrueRateInfo info;
    std::string json;
};

namespace {

// Puts the exact rate beside the whole one. The optional figures are handed on as optionals, so
// that an unknown rate or duration is not passed off as 0.
std::string avi_json(const std::string& name, const avi::TrueRateInfo& info) {
    api::JsonObject out;
    out.text("input", name);
    out.number("frame_rate", info.frame_rate, 6);
    out.integer("frame_rate_whole", static_cast<std::int64_t>(info.frame_rate_whole));
    out.integer("frame_count", static_cast<std::int64_t>(info.frame_count));
    out.time("duration", info.duration_seconds);
    out.integer("duration_whole_seconds", static_cast<std::int64_t>(info.duration_whole_seconds));
    out.texts("warnings", info.warning ? std::vector<std::string>{*info.warning} : std::vector<std::string>{});
    // The figures come from the file service, not the exports, which alone write messages.
    out.texts("messages", {});
    return out.str();
}

}  // namespace

extern "C" {

convkit_status convkit_avi_read(convkit_context* ctx, const char* path, convkit_avi** avi) {
    if (avi != nullptr) *avi = nullptr;
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (path == nullptr || avi == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no file name or no result");
        if (ctx->cancel_requested.exchange(false)) return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
        const std::string name = path;
        // A name that cannot be opened is reported here, with the system's reason, so that
        // check_video's answers are left to tell about the content.
        if (ctx->require_readable(name) != CONVKIT_OK) return ctx->status;
        const avi::VideoCheck check = avi::check_video(avi::default_file_service(), path);
        if (check.status == avi::VideoStatus::not_avi)
            return ctx->fail(CONVKIT_ERROR_FORMAT, "'" + name + "' is not an AVI file");
        if (check.status == avi::VideoStatus::no_video)
            return ctx->fail(CONVKIT_ERROR_FORMAT, "'" + name + "' has no video stream");
        auto result = std::make_unique<convkit_avi>();
        result->info = avi::true_rate_info(check, name, name);
        // The warning does not fail the call. It reaches the caller three ways: through the sink
        // now, and later through convkit_avi_warning and the JSON's list.
        if (result->info.warning) ctx->sink.message(platform::MessageLevel::warning, *result->info.warning);
        result->json = avi_json(name, result->info);
        *avi = result.release();
        return CONVKIT_OK;
    });
}

void convkit_avi_free(convkit_avi* avi) { delete avi; }
// Returns 1 and fills `fps` when the rate is known. Otherwise it returns 0 and leaves `fps`
// untouched, so the caller must look at the return value first; a null `fps` also gives 0.
int convkit_avi_frame_rate(const convkit_avi* avi, double* fps) {
    return avi ? optional_figure(avi->info.frame_rate, fps) : 0;
}
int64_t convkit_avi_frame_rate_whole(const convkit_avi* avi) {
    return avi ? static_cast<int64_t>(avi->info.frame_rate_whole) : 0;
}
int64_t convkit_avi_frame_count(const convkit_avi* avi) { return avi ? avi->info.frame_count : 0; }
// Same contract as convkit_avi_frame_rate: 0 means no duration was written.
int convkit_avi_duration(const convkit_avi* avi, double* seconds) {
    return avi ? optional_figure(avi->info.duration_seconds, seconds) : 0;
}
int64_t convkit_avi_duration_whole_seconds(const convkit_avi* avi) {
    return avi ? avi->info.duration_whole_seconds : 0;
}
// Null when there is no warning, which tells "none" apart from a text.
const char* convkit_avi_warning(const convkit_avi* avi) {
    return avi && avi->info.warning ? avi->info.warning->c_str() : nullptr;
}
const char* convkit_avi_json(const convkit_avi* avi) { return avi ? avi->json.c_str() : ""; }

}  // extern "C"
