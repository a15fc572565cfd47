// convkit avi-info, convkit keyframe, convkit size-to-frame
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "cli.h"
#include "convkit/convkit_api.h"
#include "files.h"
#include "library_context.h"
#include "message.h"
#include "units.h"

namespace cli {
namespace {

// keyframe's and size-to-frame's, each told in its own command's terms.
const OptionEntry kKeyframeTrueRate{
    "true-rate", ValueKind::flag,
    {{"", "also the answer at the stream's true rate: the frame shown at SECONDS (true_rate_target_frame) and "
          "its nearest key frame by the same rule (true_rate_key_frame); without it those are N/A."}}};
// The two answers count audio differently: for 128 kbit/s the true-rate one adds 128 * 1000 / 8 =
// 16000 bytes a second, the library's usual one 16 KiB = 16384.
const OptionEntry kSizeTrueRate{
    "true-rate", ValueKind::flag,
    {{"", "also the answer at the stream's true rate, with AUDIO_KBPS as 1000 bits a second: true_rate_fits "
          "and true_rate_frame, as fits and frame; without it those are N/A."}}};

// Both commands': the library's answer, and with it the true rate's.
struct TrueRateOptions {
    // Handed to the library with the call; when false, the true-rate getters give no figure and
    // the report shows null.
    bool true_rate = false;
};

// A figure that a getter gives only where it is there.
template <typename T, typename Handle>
std::optional<T> figure(int (*get)(const Handle*, T*), const Handle* handle) {
    T value{};
    // The getter's return value tells whether the figure exists, and the figure itself arrives in
    // value. A key frame numbered 0 is thus a real answer and stays apart from none at all.
    if (get(handle, &value) == 0) return std::nullopt;
    return value;
}

// Writes the key in either case, so a reader of the report finds the same keys whether or not
// there was a figure.
void add_optional(Report& report, const std::string& key, const std::optional<std::int64_t>& value) {
    if (value) report.add(key, *value);
    else report.add_null(key);
}

// The true frame rate (the stream's rate/scale) under frame_rate, null
// without one, the library's whole number beside it under frame_rate_whole.
void add_frame_rates(Report& report, const std::optional<double>& rate, std::int64_t whole_rate) {
    // Six decimals keep the NTSC rates recognisable: 24000/1001 reads 23.976024.
    if (rate) report.add("frame_rate", *rate, 6);
    else report.add_null("frame_rate");
    report.add("frame_rate_whole", whole_rate);
}

// The library refuses a file that is no AVI or has no video; a file cut
// short is reported with the frames it holds, and a warning.
void run_avi_info(const Arguments& args, Report& report) {
    const std::string name = args.positional[0];
    const SeekableInput input(name, avi_input());
    LibraryContext library(report);
    library.name(input.path(), name);
    convkit_avi* avi = nullptr;
    // run() is used without a look at its status; the getters below need a filled avi, so they
    // depend on it not returning after a failure.
    library.run(nullptr, [&](convkit_context* ctx) { return convkit_avi_read(ctx, input.path().c_str(), &avi); });
    const Handle<convkit_avi, convkit_avi_free> owned_avi(avi);
    if (convkit_avi_warning(avi) != nullptr) library.warn(convkit_avi_warning(avi));
    report.add("input", name);
    // The Handle above owns avi until the function ends, so the raw pointer stays usable for the
    // getters.
    add_frame_rates(report, figure(convkit_avi_frame_rate, avi), convkit_avi_frame_rate_whole(avi));
    report.add("frame_count", convkit_avi_frame_count(avi));
    add_time(report, "duration", figure(convkit_avi_duration, avi));
    // Differs from duration when the rate is fractional: 2997 frames at 30000/1001 last 99.9999
    // seconds, but 103 whole seconds when counted at 29.
    report.add("duration_whole_seconds", convkit_avi_duration_whole_seconds(avi));
}

// The whole-number frame rate of the AVI file `path`, which the library
// counts a time in; 0 when it cannot be read.
std::int64_t whole_frame_rate(const std::string& path) {
    // A second, private context keeps this lookup apart from the failed call it helps to explain.
    convkit_context* ctx = convkit_context_new();  // without a sink: asked for a message only
    convkit_avi* avi = nullptr;
    std::int64_t rate = 0;
    // The context is tested first, so without one nothing is read and rate keeps its 0.
    if (ctx != nullptr && convkit_avi_read(ctx, path.c_str(), &avi) == CONVKIT_OK) rate = convkit_avi_frame_rate_whole(avi);
    // Both frees run on each path, also when no context could be made, so they have to accept
    // null.
    convkit_avi_free(avi);
    convkit_context_free(ctx);
    return rate;
}

// Turns whole seconds into a key frame. It uses run_status() instead of run() to see an argument
// error itself and word it with the time the user typed, which the library never received.
void run_keyframe(const Arguments& args, Report& report) {
    const TrueRateOptions options{args.has(kKeyframeTrueRate)};
    const std::string name = args.positional[0];
    const double time = parse_time(args.positional[1]);
    // 1:23 parses to 83 and passes; 83.5 differs from its floor and is refused. The upper bound
    // also keeps the later casts to a 64-bit integer in range.
    if (time != std::floor(time) || time > INT_MAX)
        throw UsageError{compose("the time must be whole seconds up to {}: '{}'", INT_MAX, args.positional[1])};
    const SeekableInput input(name, avi_input());
    LibraryContext library(report);
    library.name(input.path(), name);
    convkit_keyframe* answer = nullptr;
    const convkit_status status = library.run_status(nullptr, [&](convkit_context* ctx) {
        return convkit_avi_keyframe(ctx, input.path().c_str(), static_cast<std::int64_t>(time), options.true_rate,
                                    &answer);
    });
    // The library counts the time in frames of 32 bits and refuses one past
    // them (the seconds it was given are whole and in range): the time
    // named as the user wrote it.
    if (status == CONVKIT_ERROR_ARGUMENT) {
        // The refused call left no answer to ask for the rate, so the file is read again; input is
        // still alive here and keeps its path valid.
        const std::int64_t rate = whole_frame_rate(input.path());
        throw UsageError{
            compose("the time {} is frame {} at {} frames a second, past the last frame number an AVI can have ({})",
                    args.positional[1], static_cast<std::int64_t>(time * static_cast<double>(rate)), rate,
                    INT32_MAX)};
    }
    // Has to come after the argument case, which would otherwise end here with the library's own
    // wording.
    if (status != CONVKIT_OK) throw OperationFailed{library.error()};
    const Handle<convkit_keyframe, convkit_keyframe_free> owned_answer(answer);
    if (convkit_keyframe_warning(answer) != nullptr) library.warn(convkit_keyframe_warning(answer));
    report.add("input", name);
    report.add("target_seconds", static_cast<std::int64_t>(time));
    // Where the library searches from: the seconds counted at its whole-number rate.
    report.add("target_frame", convkit_keyframe_target_frame(answer));
    add_frame_rates(report, figure(convkit_keyframe_frame_rate, answer), convkit_keyframe_frame_rate_whole(answer));
    report.add("key_frame", convkit_keyframe_key_frame(answer));
    // Counted at the true rate, unlike the target: key frame 2400 of 24000/1001 video lies at
    // 100.1 seconds, not at the 104.3 that 23 frames a second would give.
    add_time(report, "key_frame", figure(convkit_keyframe_key_frame_seconds, answer));
    // Asked for whether or not --true-rate was given; without it figure() returns nothing and the
    // keys are reported as null.
    add_optional(report, "true_rate_target_frame", figure(convkit_keyframe_true_rate_target_frame, answer));
    add_optional(report, "true_rate_key_frame", figure(convkit_keyframe_true_rate_key_frame, answer));
    add_time(report, "true_rate_key_frame", figure(convkit_keyframe_true_rate_key_frame_seconds, answer));
}

// The library quotes the size in bytes at the end of its messages; the
// tool as the user wrote it (700MiB).
std::string in_size_words(const std::string& text, std::int64_t size, const std::string& given) {
    // For 700MiB the ending sought is " in 734003200". The leading " in " belongs to the match, so
    // a longer number that merely ends in the same digits is left alone.
    const std::string bytes = " in " + std::to_string(size);
    // The length test must stand first: on a shorter text the subtraction would wrap around and
    // compare() would throw. A text with another ending comes back unchanged.
    if (text.size() < bytes.size() || text.compare(text.size() - bytes.size(), bytes.size(), bytes) != 0) return text;
    return text.substr(0, text.size() - bytes.size()) + " in " + given;
}

// Checks all three arguments before opening the file, then passes the library's error or warnings
// through in_size_words(), so that the user reads the size as typed.
void run_size_to_frame(const Arguments& args, Report& report) {
    const TrueRateOptions options{args.has(kSizeTrueRate)};
    const std::string name = args.positional[0];
    const std::int64_t size = parse_size(args.positional[1]);
    // Matters where long has 32 bits, as on Windows: 4.7GB is 4700000000 and is refused there,
    // while a 64-bit long admits every std::int64_t.
    if (size > LONG_MAX) throw UsageError{compose("size too large: '{}'", args.positional[1])};
    // 0 is allowed and budgets the video alone. The INT_MAX bound makes the cast to int in the
    // call below lossless.
    const std::int64_t audio_kbps = parse_integer(args.positional[2], 0, INT_MAX, "audio bit rate (kbit/s)");
    const SeekableInput input(name, avi_input());
    LibraryContext library(report);
    library.name(input.path(), name);
    convkit_budget* answer = nullptr;
    const convkit_status status = library.run_status(nullptr, [&](convkit_context* ctx) {
        return convkit_avi_size_to_frame(ctx, input.path().c_str(), size, static_cast<int>(audio_kbps),
                                         options.true_rate, &answer);
    });
    if (status != CONVKIT_OK) throw OperationFailed{in_size_words(library.error(), size, args.positional[1])};
    const Handle<convkit_budget, convkit_budget_free> owned_answer(answer);
    for (std::size_t at = 0; at < convkit_budget_warning_count(answer); ++at) {
        const std::string warning = convkit_budget_warning(answer, at);
        // Passes the library's own text along with the reworded one. File names are replaced
        // first, then the size at the end.
        library.warn(warning, in_size_words(library.in_user_words(warning), size, args.positional[1]));
    }
    report.add("input", name);
    report.add("size_limit_bytes", size);
    report.add("audio_kbps", audio_kbps);
    add_frame_rates(report, figure(convkit_budget_frame_rate, answer), convkit_budget_frame_rate_whole(answer));
    report.add("frame_count", convkit_budget_frame_count(answer));
    // Needed to read a null frame: with fits yes the whole video fitted, with fits no not even its
    // first frame did.
    report.add_flag("fits", convkit_budget_fits(answer) != 0);
    add_optional(report, "frame", figure(convkit_budget_frame, answer));
    add_time(report, "frame", figure(convkit_budget_frame_seconds, answer));
    // The condition tests whether there is an answer, *fits what it says; a stored 0 must be
    // reported as no, not as null.
    if (const auto fits = figure(convkit_budget_true_rate_fits, answer)) report.add_flag("true_rate_fits", *fits != 0);
    else report.add_null("true_rate_fits");
    add_optional(report, "true_rate_frame", figure(convkit_budget_true_rate_frame, answer));
    add_time(report, "true_rate_frame", figure(convkit_budget_true_rate_frame_seconds, answer));
}

}  // namespace

// The limits 1, 1 guarantee the positional[0] that run_avi_info reads without a check.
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

// With key frames at 80, 100 and 120, a target of 100 skips itself, finds 80 and 120 equally near
// and answers 120. The limits 2, 2 cover both arguments that run_keyframe indexes.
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
