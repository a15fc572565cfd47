// convkit avi-info, convkit keyframe, convkit size-to-frame
#include <climits>
#include <cmath>
#include <string>

#include "avi/avi_info.h"
#include "avi/video_check.h"
#include "cli.h"
#include "convkit/convkit.h"
#include "files.h"
#include "units.h"

namespace cli {
namespace {

// The library writes 32-bit frame numbers; this one it never writes.
constexpr long kNotWritten = LONG_MIN;

// Leaves the key out when there is no time to give: a negative frame (the -1 of a search that
// found nothing) or a rate of 0, which would divide by zero. Frame 2075 at 25 frames per second is
// 83 seconds.
void add_frame_time(Report& report, const std::string& key, long frame, double frame_rate) {
    if (frame >= 0 && frame_rate > 0) report.add(key, format_time(static_cast<double>(frame) / frame_rate, 2));
}

// The exports answer a file that is no AVI, or has no video, with figures
// that look like answers; the file service itself tells. It reads the file's
// headers once, and get_avi_info's answers follow from the facts it read.
avi::VideoCheck require_video(const std::string& name, const std::string& path) {
    // The file is read through path, while the errors quote name, the word the user typed. Any
    // status but the two refused below is returned, so a caller that cares about a file cut short
    // compares frames_present with the header's count itself.
    const avi::VideoCheck check = avi::check_video(avi::default_file_service(), path.c_str());
    if (check.status == avi::VideoStatus::not_avi) throw OperationFailed{"'" + name + "' is not an AVI file"};
    if (check.status == avi::VideoStatus::no_video) throw OperationFailed{"'" + name + "' has no video stream"};
    return check;
}

// Only builds the text and leaves its weight to the caller: avi-info prints it as a warning,
// size-to-frame makes it the start of an error.
std::string incomplete(const std::string& name, const avi::VideoCheck& check) {
    return "'" + name + "' is incomplete: its header counts " + std::to_string(check.facts.frame_count) +
           " video frames, only " + std::to_string(check.frames_present) + " are there";
}

// A file cut short is reported with the frames it holds, and a warning.
void run_avi_info(const Arguments& args, Report& report) {
    const std::string name = args.positional[0];
    const SeekableInput input(name);
    const avi::VideoCheck check = require_video(name, input.path());
    // A copy, because the count may be lowered below while check keeps what the header says.
    avi::AviFileFacts facts = check.facts;
    if (check.frames_present < facts.frame_count) {
        report.warn(incomplete(name, check));
        // Has to happen before the figures are computed, so that the duration follows the frames
        // present: with 800 of 1000 frames at 25 per second it is 32 seconds, not 40.
        facts.frame_count = check.frames_present;
    }
    const avi::AviInfoFigures figures = avi::avi_info_figures(facts);
    report.add("input", name);
    report.add("frame_rate", figures.frame_rate, 2);
    report.add("frame_count", static_cast<std::int64_t>(figures.frame_count));
    report.add("duration", static_cast<std::int64_t>(figures.duration));
    report.add("duration_time", format_time(static_cast<double>(figures.duration), 0));
}

void run_keyframe(const Arguments& args, Report& report) {
    const std::string name = args.positional[0];
    const double time = parse_time(args.positional[1]);
    // The library call takes whole seconds as an int. 1:23 passes as 83 and 83.5 is refused rather
    // than cut to 83; the bound keeps the cast below defined, as a double beyond the range of int
    // has no valid conversion. Being a usage error, it is raised before the file is opened.
    if (time != std::floor(time) || time > INT_MAX)
        throw UsageError{"the time must be whole seconds up to " + std::to_string(INT_MAX) + ": '" +
                         args.positional[1] + "'"};
    const SeekableInput input(name);
    std::string path = input.path();
    // Called for its exceptions alone; without it a file that is no AVI would be reported with the
    // export's made-up figures.
    require_video(name, path);
    long key_frame = kNotWritten;
    double frame_rate = 0;
    // The return value is not looked at: whether key_frame still holds kNotWritten is the test for
    // failure. -1 would not do as that mark, since it is a real answer, "no key frame found", and
    // is reported as such.
    get_nearest_keyframe(path.data(), static_cast<int>(time), &key_frame, &frame_rate);
    if (key_frame == kNotWritten) throw OperationFailed{"'" + name + "' has no video stream that opens"};
    report.add("input", name);
    report.add("seconds", static_cast<std::int64_t>(time));
    report.add("frame_rate", frame_rate, 2);
    report.add("key_frame", static_cast<std::int64_t>(key_frame));
    add_frame_time(report, "key_frame_time", key_frame, frame_rate);
}

void run_size_to_frame(const Arguments& args, Report& report) {
    const std::string name = args.positional[0];
    const std::int64_t size = parse_size(args.positional[1]);
    // filesize2frame takes a long. Where that has 32 bits, as on Windows, a size above 2147483647
    // bytes is refused here instead of wrapping in the cast.
    if (size > LONG_MAX) throw UsageError{"size too large: '" + args.positional[1] + "'"};
    const std::int64_t audio_kbps = parse_integer(args.positional[2], 0, INT_MAX, "audio bit rate (kbit/s)");
    const SeekableInput input(name);
    std::string path = input.path();
    const avi::VideoCheck check = require_video(name, path);
    long frame = kNotWritten;
    // Two results to read together: a status other than 0 is a failure, and with status 0 a frame
    // left at kNotWritten means that the limit was never passed.
    const int status = filesize2frame(path.data(), static_cast<long>(size), static_cast<int>(audio_kbps), &frame);
    // A failed size query means the walk got past every frame that answers
    // without reaching the limit.
    if (status != 0 && check.frames_present < check.facts.frame_count)
        throw OperationFailed{incomplete(name, check) + ", and those fit in " + args.positional[1]};
    // Reached only when the file holds all the frames its header counts, so a missing tail cannot
    // explain the failure.
    if (status != 0) throw OperationFailed{"cannot read the sizes of the video frames of '" + name + "'"};
    const avi::AviInfoFigures figures = avi::avi_info_figures(check.facts);
    report.add("input", name);
    report.add("size_limit", size);
    report.add("audio_kbps", audio_kbps);
    if (frame == kNotWritten) {
        // Nothing passed the limit: the whole video fits.
        report.add_flag("fits", true);
        // The two outcomes carry different keys: frame_count here, frame and perhaps frame_time
        // below. A script should look at "fits" first.
        report.add("frame_count", static_cast<std::int64_t>(figures.frame_count));
        return;
    }
    report.add_flag("fits", false);
    report.add("frame", static_cast<std::int64_t>(frame));
    // The time is counted at the whole-number rate, as in avi-info: at 30000/1001 the rate is 29,
    // so frame 2900 is shown as 100 seconds.
    add_frame_time(report, "frame_time", frame, figures.frame_rate);
}

}  // namespace

// Exactly one word is accepted, which is why run_avi_info may index positional[0] unchecked. The
// last braces mark word 0 as an input, so "-" there means standard input.
Command avi_info_command() {
    return {"avi-info", "FILE", "frame rate, frame count and running time of an AVI file",
            "\nThe frame rate is the whole number of frames per second (30000/1001 gives 29),\n"
            "and the running time, in whole seconds, is counted at that rate. A file cut\n"
            "short (its header counts more frames than it holds) is reported with the\n"
            "frames it holds, and a warning.\n",
            {}, 1, 1, run_avi_info,
            {{"convkit avi-info film.avi", "frame rate, frame count and running time of film.avi"},
             {"convkit --json avi-info film.avi | jq .frame_count", "the frame count alone"}},
            {{0}, {}, {}}};
}

// Two words, both required; only word 0 names a file, so SECONDS is never taken for one.
Command keyframe_command() {
    return {"keyframe", "FILE SECONDS", "the key frame of an AVI file nearest to a time",
            "\nSECONDS is whole seconds (83, 1:23, 1:02:03). The time becomes a frame at the\n"
            "whole-number frame rate; the answer is the nearer of the key frames before and\n"
            "after that frame (never the frame itself), the later one on a tie, -1 when\n"
            "the nearer search found none.\n",
            {}, 2, 2, run_keyframe,
            {{"convkit keyframe film.avi 1:23", "the key frame nearest to 1 minute 23 seconds"}},
            {{0}, {}, {}}};
}

// By the rule in the help, 700MiB (734003200 bytes) with 128 kbit/s means a limit of 730333184
// bytes and 16 KiB of audio for each second of video. All three words are required, and the run
// function indexes them unchecked.
Command size_to_frame_command() {
    return {"size-to-frame", "FILE SIZE AUDIO_KBPS",
            "the key frame at which an AVI's video plus audio reaches a size",
            "\nWalks the video frames from the start, adding each frame's stored size and\n"
            "AUDIO_KBPS/8 KiB of audio per second, until the total passes 99.5 % of SIZE\n"
            "(734003200; 700M or 700MiB binary, 4.7GB decimal); prints the key frame at or before the last frame\n"
            "that still fitted, and its time.\n",
            {}, 3, 3, run_size_to_frame,
            {{"convkit size-to-frame film.avi 700MiB 128", "where the video and 128 kbit/s audio fill a CD"}},
            {{0}, {}, {}}};
}

}  // namespace cli
