// convkit credits LOG [--run-selector N] [--fps F] [--plot FILE.svg]
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "cli.h"
#include "credits/end_credits.h"
#include "credits_plot.h"
#include "files.h"
#include "platform/file_identity.h"
#include "units.h"

namespace cli {
namespace {

double parse_fps(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const double fps = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(fps) || fps <= 0)
        throw UsageError{"not a frame rate: '" + text + "' (frames per second, for example 25 or 23.976)"};
    return fps;
}

void run_credits(const Arguments& args, Report& report) {
    const std::string log = args.positional[0];
    const auto selector = args.value("run-selector");
    const std::int32_t run_selector =
        selector ? static_cast<std::int32_t>(parse_integer(*selector, INT_MIN, INT_MAX, "run selector")) : 10;
    const auto fps_text = args.value("fps");
    const double fps = fps_text ? parse_fps(*fps_text) : 0;
    const auto plot = args.value("plot");
    if (plot && platform::same_file(log.c_str(), plot->c_str()))
        throw OperationFailed{"'" + *plot + "' is the log itself; nothing written"};

    const SeekableInput input(log);
    // The library's own detection, kept with its block table for the plot.
    credits::BlockTable table;
    const auto detection = credits::detect_end_credits(input.path().c_str(), run_selector, table);
    if (!detection) throw OperationFailed{"cannot open '" + log + "'"};
    // The library answers 0 for both; there is nothing to answer for.
    if (!detection->frame_lines) throw OperationFailed{"no frame lines in '" + log + "'"};

    report.add("input", log);
    report.add("last_frame", static_cast<std::int64_t>(detection->last_frame));
    report.add("credits_start", static_cast<std::int64_t>(detection->credits_start));
    // Times only where the frame rate is given.
    const auto at_fps = [&](std::int64_t frame) {
        return fps > 0 ? std::optional<double>(static_cast<double>(frame) / fps) : std::nullopt;
    };
    if (fps > 0) report.add("fps", fps, 6);
    else report.add_null("fps");
    add_time(report, "last_frame", at_fps(detection->last_frame));
    add_time(report, "credits_start", at_fps(detection->credits_start));
    report.add_flag("credits_found", detection->run_index >= 0);
    report.add("run_length", static_cast<std::int64_t>(detection->run_length));
    report.add("block_count", static_cast<std::int64_t>(table.count()));
    if (detection->scanned) report.add("threshold", static_cast<std::int64_t>(detection->threshold));
    else report.add_null("threshold");
    if (plot) {
        write_credits_plot(*plot, log, table, *detection, fps);
        report.add("plot", *plot);
    } else {
        report.add_null("plot");
    }
}

}  // namespace

Command credits_command() {
    return {"credits",
            "LOG [--run-selector N] [--fps F] [--plot FILE.svg]",
            "find where a film's end credits begin, from its first-pass statistics log",
            "\nThe log holds one line of figures per frame. The frames are grouped in blocks of 25;\n"
            "going back from 60 blocks before the end, the credits are taken to begin 32 blocks\n"
            "after the last run of blocks whose mean is above 3/4 of the film's.\n\n"
            "  --run-selector N  above 10: runs of 3 blocks; 10 or less: runs of 5 (default 10)\n"
            "  --fps F           also print the frames as times, h:mm:ss.mmm\n"
            "  --plot FILE.svg   draw the block values, the threshold and the credits start\n",
            {{"run-selector", true}, {"fps", true}, {"plot", true}},
            1,
            1,
            run_credits};
}

}  // namespace cli
