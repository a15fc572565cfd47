// convkit credits LOG [--run-selector N] [--fps F] [--plot FILE.svg]
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "cli.h"
#include "credits/any_log.h"
#include "credits/credits_drop.h"
#include "credits_plot.h"
#include "files.h"
#include "interrupts.h"
#include "platform/file_identity.h"
#include "units.h"

namespace cli {
namespace {

// A rate as a number (25, 23.976) or as a fraction (24000/1001), as ffmpeg writes it.
double parse_fps(const std::string& text) {
    // Comes before any parsing, so that "23,976" meets the check for a decimal comma and not just
    // the general message below.
    refuse_decimal_comma(text, "a frame rate");
    // Accepts a part only if the whole of it is one finite number above 0. errno is cleared first
    // because strtod sets it on a range error but never resets it; the test of end refuses
    // trailing text ("25fps"), isfinite refuses "inf" and "nan", and an empty part, as in
    // "24000/", fails too.
    const auto positive = [](const std::string& part, double& value) {
        char* end = nullptr;
        errno = 0;
        value = std::strtod(part.c_str(), &end);
        return !part.empty() && *end == '\0' && errno != ERANGE && std::isfinite(value) && value > 0;
    };
    // Only the first slash divides: in "24000/1001/2" the second part is "1001/2", which is no
    // number, so the text is refused.
    const std::size_t slash = text.find('/');
    // The denominator starts at 1 so that a plain number goes through the same division unchanged.
    double fps = 0, denominator = 1;
    const bool valid = slash == std::string::npos
                           ? positive(text, fps)
                           : positive(text.substr(0, slash), fps) && positive(text.substr(slash + 1), denominator);
    // The division is done inside the condition, and only when both parts were valid. Its result
    // is tested again because two good parts can still give a bad rate: 1e300/1e-300 overflows to
    // infinity and 1e-300/1e300 comes out as 0. 24000/1001 gives about 23.976.
    if (!valid || !std::isfinite(fps /= denominator) || fps <= 0)
        throw UsageError{"not a frame rate: '" + text + "' (frames per second, for example 25, 23.976 or 24000/1001)"};
    return fps;
}

void run_credits(const Arguments& args, Report& report) {
    const std::string log = args.positional[0];
    const auto selector = args.value("run-selector");
    const std::int32_t run_selector =
        selector ? static_cast<std::int32_t>(parse_integer(*selector, INT_MIN, INT_MAX, "run selector")) : 10;
    const auto fps_text = args.value("fps");
    // 0 can stand for "no rate given" because parse_fps never returns it.
    const double fps = fps_text ? parse_fps(*fps_text) : 0;
    const auto plot = args.value("plot");
    // The checks on the plot's name come before the log is read, so a bad name fails early and the
    // log is not overwritten by its own picture.
    if (plot && platform::same_file(log.c_str(), plot->c_str()))
        throw OperationFailed{"'" + *plot + "' is the log itself; nothing written"};
    if (plot) require_safe_output(*plot);

    const SeekableInput input(log, credits_log_input());
    // The detection, kept with its block table for the plot: on a statistics
    // log the library's own, on an encoder's log the same rule over its frames.
    credits::BlockTable table;
    // Fills table as well as returning the detection; measure_drop, block_count and the plot all
    // read that table, so it must be passed on unchanged.
    const auto found = credits::detect_end_credits_in_any_log(input.path().c_str(), run_selector, table);
    if (!found) throw OperationFailed{"cannot open '" + log + "'"};
    const credits::Detection& detection = found->detection;
    // The library answers 0 for both; there is nothing to answer for.
    if (!detection.frame_lines) throw OperationFailed{"no frame lines in '" + log + "'"};
    const credits::CreditsDrop drop = credits::measure_drop(table, detection);

    report.add("input", log);
    report.add("log_format", std::string(credits::log_kind_name(found->kind)));
    report.add("last_frame", static_cast<std::int64_t>(detection.last_frame));
    report.add("credits_start", static_cast<std::int64_t>(detection.credits_start));
    // Times only where the frame rate is given.
    const auto at_fps = [&](std::int64_t frame) {
        // Without a rate this gives an empty optional, never a division by 0. At 25 frames per
        // second frame 150000 is 6000 seconds.
        return fps > 0 ? std::optional<double>(static_cast<double>(frame) / fps) : std::nullopt;
    };
    if (fps > 0) report.add("fps", fps, 6);
    else report.add_null("fps");
    add_time(report, "last_frame", at_fps(detection.last_frame));
    add_time(report, "credits_start", at_fps(detection.credits_start));
    // credits_start is reported whatever this flag says; it tells how far to trust that frame.
    report.add_flag("credits_found", drop.clear);
    // A negative block means that no drop was measured. This is a separate question from
    // credits_found: a drop can be there, with its contrast, and still not be clear.
    const bool dropped = drop.block >= 0;
    if (dropped) {
        report.add("drop_block", static_cast<std::int64_t>(drop.block));
        report.add("drop_frame", drop.first_frame);
        report.add("drop_contrast", drop.contrast, 2);
    } else {
        report.add_null("drop_block");
        report.add_null("drop_frame");
        report.add_null("drop_contrast");
    }
    // Empty for either of two reasons, no drop or no rate, so first_frame is not used when there
    // is no drop.
    add_time(report, "drop", dropped ? at_fps(drop.first_frame) : std::nullopt);
    report.add("run_length", static_cast<std::int64_t>(detection.run_length));
    report.add("block_count", static_cast<std::int64_t>(table.count()));
    // The threshold has a meaning only if the detection scanned the blocks; otherwise the report
    // says null rather than a number nobody compared with.
    if (detection.scanned) report.add("threshold", static_cast<std::int64_t>(detection.threshold));
    else report.add_null("threshold");
    if (plot) {
        // Has to exist before the first byte is written and lasts to the end of this block, so it
        // covers the whole write. The "plot" key is added only once the write has returned.
        const OutputsOnInterrupt removal({*plot});
        write_credits_plot(*plot, log, table, detection, fps);
        report.add("plot", *plot);
    } else {
        report.add_null("plot");
    }
}

}  // namespace

// In frames, the help's 60 blocks are 1500 and its 32 blocks 800, or 60 and 32 seconds at 25
// frames per second. Word 0 is marked as an input and the value of --plot as an output, so "-"
// means standard input for LOG and standard output for the plot.
Command credits_command() {
    return {"credits",
            "LOG [--run-selector N] [--fps F] [--plot FILE.svg]",
            "find where a film's end credits begin, from its first-pass statistics log",
            "\nThe log holds one line of figures per frame: the statistics log of seven label/number\n"
            "pairs, or the first-pass log of ffmpeg's own encoders (-pass 1), x264, x265 or Xvid,\n"
            "told apart by their content. The frames are grouped in blocks of 25; going back from\n"
            "60 blocks before the end, the credits are taken to begin 32 blocks after the last\n"
            "run of blocks whose mean is above 3/4 of the film's. The drop is the first block after\n"
            "that run; credits_found says whether the film before it is at least twice as busy\n"
            "as the rest (drop_contrast).\n\n"
            "  --run-selector N  above 10: runs of 3 blocks; 10 or less: runs of 5 (default 10)\n"
            "  --fps F           also print the frames as times, h:mm:ss.mmm (25, 23.976 or 24000/1001)\n"
            "  --plot FILE.svg   draw the block values, the threshold and the credits start\n",
            {{"run-selector", true}, {"fps", true}, {"plot", true, true}},
            1,
            1,
            run_credits,
            {{"convkit credits divx2pass.log --fps 25", "where the credits begin, as frames and times"},
             {"convkit credits divx2pass.log --plot - | rsvg-convert -o credits.png", "the plot, as a PNG picture"}},
            {{0}, {}, {"plot"}}};
}

}  // namespace cli
