// convkit_keyframe_*: the key frame of an AVI file at a time, as `convkit
// keyframe` reports it: the library's answer at the whole-number rate, its
// time at the true rate, and on request the answer at the true rate.
#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "api/context.h"
#include "api/json_text.h"
#include "avi/true_rate_answers.h"
#include "avi/video_check.h"

// Owned by the caller until convkit_keyframe_free. The accessors read `answer`, and the strings
// they return live inside this record.
struct convkit_keyframe {
    avi::KeyFrameAnswer answer;
    std::string json;
};

namespace {

// Writes a figure the answer lacks as null instead of leaving it out, so the record has the same
// fields whether or not the true rate was asked for.
std::string keyframe_json(const std::string& name, std::int64_t seconds, const avi::KeyFrameAnswer& answer) {
    api::JsonObject out;
    out.text("input", name);
    out.integer("target_seconds", seconds);
    out.integer("target_frame", answer.target_frame);
    out.number("frame_rate", answer.frame_rate, 6);
    out.integer("frame_rate_whole", static_cast<std::int64_t>(answer.frame_rate_whole));
    out.integer("key_frame", answer.key_frame);
    // Adds key_frame_seconds and key_frame_time beside the key_frame number above; the same name
    // serves both calls without a clash.
    out.time("key_frame", answer.key_frame_seconds);
    out.integer("true_rate_target_frame", answer.true_rate_target_frame);
    out.integer("true_rate_key_frame", answer.true_rate_key_frame);
    out.time("true_rate_key_frame", answer.true_rate_key_frame_seconds);
    // A list of one entry or none, as the answer holds at most one warning.
    out.texts("warnings", answer.warning ? std::vector<std::string>{*answer.warning} : std::vector<std::string>{});
    // The search goes through the file service, not the exports, which alone write messages.
    out.texts("messages", {});
    return out.str();
}

// The record of the key frame at a frame, in the keyframe record's words:
// no seconds, and nothing at the true rate, a frame number being the same at any rate.
std::string frame_keyframe_json(const std::string& name, const avi::KeyFrameAnswer& answer) {
    api::JsonObject out;
    out.text("input", name);
    out.integer("target_frame", answer.target_frame);
    out.number("frame_rate", answer.frame_rate, 6);
    out.integer("frame_rate_whole", static_cast<std::int64_t>(answer.frame_rate_whole));
    out.integer("key_frame", answer.key_frame);
    out.time("key_frame", answer.key_frame_seconds);
    out.texts("warnings", {});
    out.texts("messages", {});
    return out.str();
}

// The file's video, or the failure recorded in the tool's words.
convkit_status require_video(convkit_context* ctx, const std::string& name, avi::VideoCheck& check) {
    // require_readable has already recorded its failure in the context, so its status is passed on
    // as it stands.
    if (ctx->require_readable(name) != CONVKIT_OK) return ctx->status;
    check = avi::check_video(avi::default_file_service(), name.c_str());
    if (check.status == avi::VideoStatus::not_avi)
        return ctx->fail(CONVKIT_ERROR_FORMAT, "'" + name + "' is not an AVI file");
    if (check.status == avi::VideoStatus::no_video)
        return ctx->fail(CONVKIT_ERROR_FORMAT, "'" + name + "' has no video stream");
    return CONVKIT_OK;
}

}  // namespace

extern "C" {

// Checks the arguments, then the file, then that the target frame fits, and only then searches.
// *keyframe is set on success alone and stays null on any failure once it has been cleared.
convkit_status convkit_avi_keyframe(convkit_context* ctx, const char* path, int64_t seconds, int true_rate,
                                    convkit_keyframe** keyframe) {
    if (keyframe != nullptr) *keyframe = nullptr;
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (path == nullptr || keyframe == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no file name or no result");
        // The limit also makes the cast to 32 bits further down lossless.
        if (seconds < 0 || seconds > INT_MAX)
            return ctx->fail(CONVKIT_ERROR_ARGUMENT, "the time must be whole seconds up to " + std::to_string(INT_MAX) +
                                                         ": '" + std::to_string(seconds) + "'");
        // Takes and clears a pending cancel, so that it ends this call only.
        if (ctx->cancel_requested.exchange(false)) return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
        const std::string name = path;
        avi::VideoCheck check;
        if (require_video(ctx, name, check) != CONVKIT_OK) return ctx->status;
        // The library counts the time in frames of 32 bits: past them its
        // target frame wraps, and the answer would be a frame near the start.
        const double target = static_cast<double>(seconds) * check.facts.frame_rate;
        if (target > INT32_MAX)
            return ctx->fail(CONVKIT_ERROR_ARGUMENT,
                             "the time " + std::to_string(seconds) + " is frame " +
                                 std::to_string(static_cast<std::int64_t>(target)) + " at " +
                                 std::to_string(static_cast<std::int64_t>(check.facts.frame_rate)) +
                                 " frames a second, past the last frame number an AVI can have (" +
                                 std::to_string(INT32_MAX) + ")");
        auto result = std::make_unique<convkit_keyframe>();
        // Any nonzero true_rate asks for the answer at the true rate as well.
        result->answer = avi::key_frame_answer(name, name, static_cast<std::int32_t>(seconds), true_rate != 0);
        // Returning here lets the unique_ptr delete the unfinished record.
        if (result->answer.failure) return ctx->fail(CONVKIT_ERROR_FORMAT, *result->answer.failure);
        // A warning does not fail the call: it goes to the sink now and stays readable in the
        // record and its JSON.
        if (result->answer.warning) ctx->sink.message(platform::MessageLevel::warning, *result->answer.warning);
        // Needs the finished answer, since the JSON is built once here and not on request.
        result->json = keyframe_json(name, seconds, result->answer);
        *keyframe = result.release();
        return CONVKIT_OK;
    });
}

// Like convkit_avi_keyframe, but the target is already a frame number, so no time is converted and
// the bound is the file's own number of frames.
convkit_status convkit_avi_keyframe_at_frame(convkit_context* ctx, const char* path, int64_t frame,
                                             convkit_keyframe** keyframe) {
    if (keyframe != nullptr) *keyframe = nullptr;
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (path == nullptr || keyframe == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no file name or no result");
        if (frame < 0) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "a frame number counts from 0: '" + std::to_string(frame) + "'");
        if (ctx->cancel_requested.exchange(false)) return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
        const std::string name = path;
        avi::VideoCheck check;
        if (require_video(ctx, name, check) != CONVKIT_OK) return ctx->status;
        // The smaller count rules, so a frame must be both counted and present: with a frame_count
        // of 100 and 80 frames present, 79 is the last one accepted.
        const std::int64_t frames = std::min<std::int64_t>(check.facts.frame_count, check.frames_present);
        if (frame >= frames)
            return ctx->fail(CONVKIT_ERROR_ARGUMENT, "frame " + std::to_string(frame) + " is past the last frame (" +
                                                         std::to_string(frames - 1) + ") of '" + name + "'");
        auto result = std::make_unique<convkit_keyframe>();
        // Hands on the check already made, which the search by time does not take.
        result->answer = avi::key_frame_at_frame_answer(check, name, name, frame);
        if (result->answer.failure) return ctx->fail(CONVKIT_ERROR_FORMAT, *result->answer.failure);
        result->json = frame_keyframe_json(name, result->answer);
        *keyframe = result.release();
        return CONVKIT_OK;
    });
}

// Null is allowed, as delete ignores it.
void convkit_keyframe_free(convkit_keyframe* keyframe) { delete keyframe; }
int64_t convkit_keyframe_target_frame(const convkit_keyframe* k) { return k ? k->answer.target_frame : 0; }
// Returns what optional_figure says of the figure. A null handle gives 0 and leaves *fps
// untouched; the other accessors with an out parameter do the same.
int convkit_keyframe_frame_rate(const convkit_keyframe* k, double* fps) {
    return k ? optional_figure(k->answer.frame_rate, fps) : 0;
}
int64_t convkit_keyframe_frame_rate_whole(const convkit_keyframe* k) {
    return k ? static_cast<int64_t>(k->answer.frame_rate_whole) : 0;
}
// A null handle gives -1 here and not 0, because 0 is a valid frame number.
int64_t convkit_keyframe_key_frame(const convkit_keyframe* k) { return k ? k->answer.key_frame : -1; }
int convkit_keyframe_key_frame_seconds(const convkit_keyframe* k, double* seconds) {
    return k ? optional_figure(k->answer.key_frame_seconds, seconds) : 0;
}
int convkit_keyframe_true_rate_target_frame(const convkit_keyframe* k, int64_t* frame) {
    return k ? optional_figure(k->answer.true_rate_target_frame, frame) : 0;
}
int convkit_keyframe_true_rate_key_frame(const convkit_keyframe* k, int64_t* frame) {
    return k ? optional_figure(k->answer.true_rate_key_frame, frame) : 0;
}
int convkit_keyframe_true_rate_key_frame_seconds(const convkit_keyframe* k, double* seconds) {
    return k ? optional_figure(k->answer.true_rate_key_frame_seconds, seconds) : 0;
}
// Null both for a null handle and for an answer without a warning. Otherwise the text belongs to
// the record and goes with it.
const char* convkit_keyframe_warning(const convkit_keyframe* k) {
    return k && k->answer.warning ? k->answer.warning->c_str() : nullptr;
}
// A null handle gives an empty string, so the result can be printed without a test.
const char* convkit_keyframe_json(const convkit_keyframe* k) { return k ? k->json.c_str() : ""; }

}  // extern "C"
