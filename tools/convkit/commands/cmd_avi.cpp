// convkit avi-info, convkit keyframe, convkit size-to-frame
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string>

#include "avi/avi_info.h"
#include "avi/true_rate_answers.h"
#include "avi/video_check.h"
#include "cli.h"
#include "message.h"
#include "convkit/convkit.h"
#include "files.h"
#include "units.h"
#include "avi/video_rate.h"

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

// The library writes 32-bit frame numbers; this one it never writes.
constexpr long kNotWritten = LONG_MIN;

// The exports answer a file that is no AVI, or has no video, with figures
// that look like answers; the file service itself tells. It reads the file's
// headers once, and get_avi_info's answers follow from the facts it read.
avi::VideoCheck require_video(const std::string& name, const std::string& path) {
    const avi::VideoCheck check = avi::check_video(avi::default_file_service(), path.c_str());
    if (check.status == avi::VideoStatus::not_avi) throw OperationFailed{compose("'{}' is not an AVI file", name)};
    if (check.status == avi::VideoStatus::no_video) throw OperationFailed{compose("'{}' has no video stream", name)};
    return check;
}

std::string incomplete(const std::string& name, const avi::VideoCheck& check) {
    return avi::incomplete_message(name, check);
}

// filesize2frame's walk at the stream's true rate, with the audio at
// AUDIO_KBPS × 1000 bits a second (the library counts whole KiB a second
// at the whole-number rate): the key frame at or before the last frame
// that still fits, nothing when every frame fits.
std::optional<std::int64_t> size_walk_at_true_rate(const std::string& path, std::int64_t size, std::int64_t audio_kbps,
                                                   const avi::VideoRate& rate, std::int32_t frame_count) {
    avi::AviFileService& service = avi::default_file_service();
    service.init();
    std::optional<std::int64_t> frame;
    avi::AviStream* stream = nullptr;
    if (service.open_video_stream(path.c_str(), &stream) == 0) {
        const double threshold = static_cast<double>(size) * 0.995;
        const double audio_per_frame = static_cast<double>(audio_kbps) * 125.0 * rate.scale / rate.rate;
        std::int64_t video_bytes = 0;
        for (std::int32_t i = 0; i < frame_count; ++i) {
            std::int32_t bytes = 0;
            if (service.frame_size(stream, i, &bytes) != 0) break;
            video_bytes += bytes;
            if (static_cast<double>(video_bytes) + std::trunc(i * audio_per_frame) > threshold) {
                frame = service.find_key_frame(stream, i - 1, avi::KeyFrameSearch::at_or_before);
                break;
            }
        }
        service.release_stream(stream);
    }
    service.exit();
    return frame;
}

// The true frame rate (the stream's rate/scale) under frame_rate, the
// library's whole number beside it under frame_rate_whole.
void add_frame_rates(Report& report, const std::optional<avi::VideoRate>& rate, double whole_rate) {
    if (rate) report.add("frame_rate", rate->frames_per_second(), 6);
    else report.add_null("frame_rate");
    report.add("frame_rate_whole", static_cast<std::int64_t>(whole_rate));
}

// Where a frame begins at the true rate; null without one.
void add_frame_time(Report& report, const std::string& name, long frame, const std::optional<avi::VideoRate>& rate) {
    add_time(report, name, frame >= 0 && rate ? std::optional<double>(rate->frame_start_seconds(frame)) : std::nullopt);
}

// A file cut short is reported with the frames it holds, and a warning.
void run_avi_info(const Arguments& args, Report& report) {
    const std::string name = args.positional[0];
    const SeekableInput input(name, avi_input());
    const avi::VideoCheck check = require_video(name, input.path());
    const avi::TrueRateInfo info = avi::true_rate_info(check, name, input.path());
    if (info.warning) report.warn(*info.warning);
    report.add("input", name);
    if (info.frame_rate) report.add("frame_rate", *info.frame_rate, 6);
    else report.add_null("frame_rate");
    report.add("frame_rate_whole", static_cast<std::int64_t>(info.frame_rate_whole));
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
    if (answer.frame_rate) report.add("frame_rate", *answer.frame_rate, 6);
    else report.add_null("frame_rate");
    report.add("frame_rate_whole", static_cast<std::int64_t>(answer.frame_rate_whole));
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
    long frame = kNotWritten;
    const int status = filesize2frame(path.data(), static_cast<long>(size), static_cast<int>(audio_kbps), &frame);
    // A failed size query means the walk got past every frame that answers
    // without reaching the limit.
    if (status != 0 && check.frames_present < check.facts.frame_count)
        throw OperationFailed{compose("{}, and those fit in {}", incomplete(name, check), args.positional[1])};
    if (status != 0) throw OperationFailed{compose("cannot read the sizes of the video frames of '{}'", name)};
    const avi::AviInfoFigures figures = avi::avi_info_figures(check.facts);
    const std::optional<avi::VideoRate> rate = avi::read_video_rate(path);
    report.add("input", name);
    report.add("size_limit_bytes", size);
    report.add("audio_kbps", audio_kbps);
    add_frame_rates(report, rate, figures.frame_rate);
    report.add("frame_count", static_cast<std::int64_t>(figures.frame_count));
    // Nothing passed the limit: the whole video fits, and there is no frame to name.
    const bool fits = frame == kNotWritten;
    // The library answers -1 when the limit is passed before the first key
    // frame: there is no frame to name either.
    const bool none_fits = !fits && frame < 0;
    if (none_fits) report.warn(compose("not even the first frame fits in {}", args.positional[1]));
    report.add_flag("fits", fits);
    if (fits || none_fits) report.add_null("frame");
    else report.add("frame", static_cast<std::int64_t>(frame));
    add_frame_time(report, "frame", fits || none_fits ? -1 : frame, rate);
    if (options.true_rate && !rate) report.warn(compose("'{}' gives its video no true frame rate", name));
    if (options.true_rate && rate) {
        const std::int32_t frames = std::min(check.facts.frame_count, check.frames_present);
        const std::optional<std::int64_t> true_frame = size_walk_at_true_rate(path, size, audio_kbps, *rate, frames);
        const bool true_none_fits = true_frame && *true_frame < 0;
        report.add_flag("true_rate_fits", !true_frame);
        if (true_frame && !true_none_fits) report.add("true_rate_frame", *true_frame);
        else report.add_null("true_rate_frame");
        add_frame_time(report, "true_rate_frame", true_frame && !true_none_fits ? static_cast<long>(*true_frame) : -1,
                       rate);
    } else {
        report.add_null("true_rate_fits");
        report.add_null("true_rate_frame");
        add_time(report, "true_rate_frame", std::nullopt);
    }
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
