// convkit avi-info, convkit keyframe, convkit size-to-frame
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string>

#include "avi/avi_info.h"
#include "avi/true_rate_answers.h"
#include "avi/video_check.h"
#include "avi/video_rate.h"
#include "cli.h"
#include "message.h"
#include "convkit/convkit.h"
#include "files.h"
#include "units.h"

namespace cli {
namespace {

// keyframe's and size-to-frame's, each told in its own command's terms.
const OptionEntry kKeyframeTrueRate{
    "true-rate", ValueKind::flag,
    {{"", "also the answer at the stream's true rate: the frame shown at SECONDS (true_rate_target_frame) and "
          "its nearest key frame by the same rule (true_rate_key_frame); without it those are N/A."}}};
const OptionEntry kSizeTrueRate{
    "true-rate", ValueKind::flag,
    {{"", "also the answer at the stream's true rate, with AUDIO_KBPS as 1000 bits a second: true_rate_fits "
          "and true_rate_frame, as fits and frame; without it those are N/A."}}};

// Both commands': the library's answer, and with it the true rate's.
struct TrueRateOptions {
    bool true_rate = false;
};

// The exports answer a file that is no AVI, or has no video, with figures
// that look like answers; the file service itself tells. It reads the file's
// headers once, and get_avi_info's answers follow from the facts it read.
avi::VideoCheck require_video(const std::string& name, const std::string& path) {
    const avi::VideoCheck check = avi::check_video(avi::default_file_service(), path.c_str());
    if (check.status == avi::VideoStatus::not_avi) throw OperationFailed{compose("'{}' is not an AVI file", name)};
    if (check.status == avi::VideoStatus::no_video) throw OperationFailed{compose("'{}' has no video stream", name)};
    return check;
}

// The true frame rate (the stream's rate/scale) under frame_rate, null
// without one, the library's whole number beside it under frame_rate_whole.
void add_frame_rates(Report& report, const std::optional<double>& rate, double whole_rate) {
    if (rate) report.add("frame_rate", *rate, 6);
    else report.add_null("frame_rate");
    report.add("frame_rate_whole", static_cast<std::int64_t>(whole_rate));
}

// A file cut short is reported with the frames it holds, and a warning.
void run_avi_info(const Arguments& args, Report& report) {
    const std::string name = args.positional[0];
    const SeekableInput input(name, avi_input());
    const avi::VideoCheck check = require_video(name, input.path());
    const avi::TrueRateInfo info = avi::true_rate_info(check, name, input.path());
    if (info.warning) report.warn(*info.warning);
    report.add("input", name);
    add_frame_rates(report, info.frame_rate, info.frame_rate_whole);
    report.add("frame_count", static_cast<std::int64_t>(info.frame_count));
    add_time(report, "duration", info.duration_seconds);
    report.add("duration_whole_seconds", static_cast<std::int64_t>(info.duration_whole_seconds));
}

void run_keyframe(const Arguments& args, Report& report) {
    const TrueRateOptions options{args.has(kKeyframeTrueRate)};
    const std::string name = args.positional[0];
    const double time = parse_time(args.positional[1]);
    if (time != std::floor(time) || time > INT_MAX)
        throw UsageError{compose("the time must be whole seconds up to {}: '{}'", INT_MAX, args.positional[1])};
    const SeekableInput input(name, avi_input());
    std::string path = input.path();
    const avi::VideoCheck check = require_video(name, path);
    // The library counts the time in frames of 32 bits: past them its
    // target frame wraps, and the answer would be a frame near the start.
    const double target = time * check.facts.frame_rate;
    if (target > INT32_MAX)
        throw UsageError{
            compose("the time {} is frame {} at {} frames a second, past the last frame number an AVI can have ({})",
                    args.positional[1], static_cast<std::int64_t>(target),
                    static_cast<std::int64_t>(check.facts.frame_rate), INT32_MAX)};
    const avi::KeyFrameAnswer answer =
        avi::key_frame_answer(name, path, static_cast<std::int32_t>(time), options.true_rate);
    if (answer.failure) throw OperationFailed{*answer.failure};
    if (answer.warning) report.warn(*answer.warning);
    report.add("input", name);
    report.add("target_seconds", static_cast<std::int64_t>(time));
    // Where the library searches from: the seconds counted at its whole-number rate.
    report.add("target_frame", answer.target_frame);
    add_frame_rates(report, answer.frame_rate, answer.frame_rate_whole);
    report.add("key_frame", answer.key_frame);
    add_time(report, "key_frame", answer.key_frame_seconds);
    if (answer.true_rate_target_frame) report.add("true_rate_target_frame", *answer.true_rate_target_frame);
    else report.add_null("true_rate_target_frame");
    if (answer.true_rate_key_frame) report.add("true_rate_key_frame", *answer.true_rate_key_frame);
    else report.add_null("true_rate_key_frame");
    add_time(report, "true_rate_key_frame", answer.true_rate_key_frame_seconds);
}

void run_size_to_frame(const Arguments& args, Report& report) {
    const TrueRateOptions options{args.has(kSizeTrueRate)};
    const std::string name = args.positional[0];
    const std::int64_t size = parse_size(args.positional[1]);
    if (size > LONG_MAX) throw UsageError{compose("size too large: '{}'", args.positional[1])};
    const std::int64_t audio_kbps = parse_integer(args.positional[2], 0, INT_MAX, "audio bit rate (kbit/s)");
    const SeekableInput input(name, avi_input());
    std::string path = input.path();
    const avi::VideoCheck check = require_video(name, path);
    const avi::SizeAnswer answer = avi::size_answer(check, name, path, size, args.positional[1],
                                                    static_cast<std::int32_t>(audio_kbps), options.true_rate);
    if (answer.failure) throw OperationFailed{*answer.failure};
    for (const std::string& warning : answer.warnings) report.warn(warning);
    report.add("input", name);
    report.add("size_limit_bytes", size);
    report.add("audio_kbps", audio_kbps);
    add_frame_rates(report, answer.frame_rate, answer.frame_rate_whole);
    report.add("frame_count", static_cast<std::int64_t>(answer.frame_count));
    report.add_flag("fits", answer.fits);
    if (answer.frame) report.add("frame", *answer.frame);
    else report.add_null("frame");
    add_time(report, "frame", answer.frame_seconds);
    if (answer.true_rate_fits) report.add_flag("true_rate_fits", *answer.true_rate_fits);
    else report.add_null("true_rate_fits");
    if (answer.true_rate_frame) report.add("true_rate_frame", *answer.true_rate_frame);
    else report.add_null("true_rate_frame");
    add_time(report, "true_rate_frame", answer.true_rate_frame_seconds);
}

}  // namespace

Command avi_info_command() {
    return {"avi-info", "FILE", "frame rate, frame count and running time of an AVI file",
            {{"frame_rate is the stream's true rate (30000/1001 gives 29.970030) and the "
              "duration is counted at it; frame_rate_whole and duration_whole_seconds are the "
              "library's figures, the whole number of frames per second (29) and the running "
              "time in whole seconds counted at that number. A file cut short (its header "
              "counts more frames than it holds) is reported with the frames it holds, and "
              "a warning."}},
            {}, 1, 1, run_avi_info,
            {{"convkit avi-info film.avi", "frame rate, frame count and running time of film.avi"},
             {"convkit --json avi-info film.avi | jq .frame_count", "the frame count alone"}},
            {{0}, {}, {}}};
}

Command keyframe_command() {
    return {"keyframe", "FILE SECONDS", "the key frame of an AVI file nearest to a time",
            {{"SECONDS is whole seconds (83, 1:23, 1:02:03), as the library takes them. The "
              "library works at the whole-number frame rate (frame_rate_whole): it turns the "
              "seconds into target_frame at that rate, so on 24000/1001 video (23 to the "
              "library) 1:00:00 targets frame 82800, the frame shown at 57:33.45. The answer "
              "is the nearer of the key frames before and after that frame (never the frame "
              "itself), the later one on a tie; at the start, where there is none before, "
              "the first key frame. Its time is counted at the true rate (frame_rate). A "
              "time whose frame is past 32 bits (2147483647) is refused."},
             {&kKeyframeTrueRate}},
            {&kKeyframeTrueRate}, 2, 2, run_keyframe,
            {{"convkit keyframe film.avi 1:23", "the key frame nearest to 1 minute 23 seconds"}},
            {{0}, {}, {}}};
}

Command size_to_frame_command() {
    return {"size-to-frame", "FILE SIZE AUDIO_KBPS",
            "the key frame at which an AVI's video plus audio reaches a size",
            {{"Walks the video frames from the start, adding each frame's stored size and "
              "AUDIO_KBPS/8 KiB of audio per second, until the total passes 99.5 % of SIZE "
              "(734003200; 700M or 700MiB binary, 4.7GB decimal); prints the key frame at or "
              "before the last frame that still fitted, and its time at the true frame rate: "
              "the time lies within that frame, so mux --split-at takes it as well as "
              "--split-at-frame takes the frame. When the whole video fits, fits is yes and "
              "frame is N/A (null); when not even the first frame fits, fits is no, frame "
              "is N/A and a warning says so."},
             {"The library works at the whole-number frame rate (frame_rate_whole): on "
              "24000/1001 video it counts each frame 1/23 s long, so the audio is counted "
              "4.2 % high, and a KiB (1024 bytes) of audio a second for each 8 kbit/s."},
             {&kSizeTrueRate}},
            {&kSizeTrueRate}, 3, 3, run_size_to_frame,
            {{"convkit size-to-frame film.avi 700MiB 128", "where the video and 128 kbit/s audio fill a CD"}},
            {{0}, {}, {}}};
}

}  // namespace cli
