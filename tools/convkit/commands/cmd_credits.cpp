// convkit credits LOG|FILM [--log LOG] [--run-selector N] [--fps F] [--plot FILE.svg]
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli.h"
#include "convkit/convkit_api.h"
#include "message.h"
#include "files.h"
#include "library_context.h"
#include "units.h"

namespace cli {
namespace {

// A rate as a number (25, 23.976) or as a fraction (24000/1001), as ffmpeg
// writes it; between 1 frame in 100 seconds and 1000 a second, so that
// every time it gives has a sensible number of digits.
double parse_fps(const std::string& text) {
    // Both throws below share this message; it quotes the whole text as typed, even when only one
    // half of a fraction is at fault.
    const auto refused = [&] {
        return UsageError{compose(
            "not a frame rate: '{}' (frames per second from 0.01 to 1000, for example 25, 23.976 or 24000/1001)",
            text)};
    };
    const std::size_t slash = text.find('/');
    double fps = 0;
    try {
        // Only the first slash splits the text. 24000/1001 becomes 24000 divided by 1001, about
        // 23.976. The lower bound of 1 on the second half keeps the division away from zero, while
        // a first half of 0 is left to the range check below.
        fps = slash == std::string::npos ? parse_number(text, 0, 1e9, "a frame rate")
                                         : parse_number(text.substr(0, slash), 0, 1e9, "a frame rate") /
                                               parse_number(text.substr(slash + 1), 1, 1e9, "a frame rate");
    } catch (const UsageError&) {
        if (text.find(',') != std::string::npos) throw;  // its message says to write a point
        throw refused();
    }
    // The parsers' bounds are wider than the rule, so the result is checked again: 1/1000 parses
    // in both halves, but its 0.001 is refused here. Written as a negation, the test refuses a NaN
    // too, since every comparison with one is false.
    if (!(fps >= 0.01 && fps <= 1000)) throw refused();
    return fps;
}

// The help text and the list of accepted options in credits_command both refer to these entries by
// address, so they must stay objects of static lifetime.
const OptionEntry kLog{"log", ValueKind::file, {{"LOG", "with a film: the first-pass log of the film, for its numbering"}}};
// The default of 10 named here is set by the value_or(10) in run_credits; change the two together.
const OptionEntry kRunSelector{"run-selector", ValueKind::integer,
                               {{"N", "above 10: runs of 3 blocks; 10 or less: runs of 5 (default 10)"}}};
// The range in this text is the one parse_fps enforces, and its refusal message states it a third
// time.
const OptionEntry kFps{"fps", ValueKind::number,
                       {{"F", "also print the frames as times, h:mm:ss.mmm (25, 23.976 or 24000/1001; from 0.01 "
                              "to 1000)"}}};
const OptionEntry kPlot{"plot", ValueKind::file,
                        {{"FILE.svg", "draw the block values, the threshold and the credits start; for a film, the "
                                      "text found in each picture and thumbnails of the answer"}}};

// Each member stays empty unless its option was given. run_credits needs that difference: it
// refuses a frame rate or run selector given with a film, and fills in defaults for a log.
struct CreditsOptions {
    std::optional<std::string> log;             // with a film: its first-pass log
    std::optional<std::int32_t> run_selector;   // a log's alone
    std::optional<double> fps;                  // a log's alone
    std::optional<std::string> plot;
};

// The numbers are read before the input is opened or copied; which of
// them apply is told by the input's kind.
CreditsOptions credits_options(const Arguments& args) {
    CreditsOptions options;
    if (const auto fps = args.value(kFps)) options.fps = parse_fps(*fps);
    // The bounds are those of int, so the narrowing cast that follows cannot change the value.
    if (const auto selector = args.integer(kRunSelector, INT_MIN, INT_MAX, "run selector"))
        options.run_selector = static_cast<std::int32_t>(*selector);
    options.log = args.value(kLog);
    options.plot = args.value(kPlot);
    return options;
}

// The interface's figures in the tool's report, field for field as its record.
void report_credits(const convkit_credits* credits, LibraryContext& library, Report& report,
                    const std::string& input, const std::optional<std::string>& log) {
    // Zeroed first, so that a field the call does not fill reads as 0 or null and not as leftover
    // memory.
    convkit_credits_facts f{};
    convkit_credits_get_facts(credits, &f);
    for (std::size_t i = 0; i < convkit_credits_warning_count(credits); ++i)
        library.warn(convkit_credits_warning(credits, i));
    // These helpers write the key either way, with null for a figure that is missing, so a reader
    // of the record finds the same keys whether or not the value was known.
    const auto number = [&](const char* key, int has, double value, int decimals) {
        if (has) report.add(key, value, decimals);
        else report.add_null(key);
    };
    const auto integer = [&](const char* key, int has, std::int64_t value) {
        if (has) report.add(key, value);
        else report.add_null(key);
    };
    // Here the pointer itself is the flag: null means no value, and it must be tested before a
    // std::string is made from it.
    const auto text = [&](const char* key, const char* value) {
        if (value) report.add(key, std::string(value));
        else report.add_null(key);
    };
    // Times only where there is a frame rate.
    const auto at_rate = [&](int has, std::int64_t frame) {
        // Frame 1510 at 25 frames a second gives 1510 / 25 = 60.4 seconds. Without the frame, or
        // without a rate, there is no time, and the division is not reached.
        return has && f.has_frame_rate ? std::optional<double>(static_cast<double>(frame) / f.frame_rate)
                                       : std::nullopt;
    };
    // The kind is taken from the answer, not from the command line. It selects one of two records
    // with different keys; a log's ends at the early return.
    const bool film = std::string(f.source) == "film";
    report.add("input", input);
    if (!film) {
        report.add("log_format", std::string(f.log_format));
        report.add("last_frame", f.last_frame);
        // A log's start is written whatever credits_found says further down, so a reader has to
        // look at both. A film's start, in contrast, can be null.
        report.add("credits_start", f.credits_start);
        // "fps" is schema 1.0's first name for it, kept beside the name every
        // other command gives a frame rate.
        number("fps", f.has_frame_rate, f.frame_rate, 6);
        number("frame_rate", f.has_frame_rate, f.frame_rate, 6);
        // The frame itself is present for every log, hence the 1; only a missing frame rate makes
        // this time null.
        add_time(report, "last_frame", at_rate(1, f.last_frame));
        add_time(report, "credits_start", at_rate(1, f.credits_start));
        report.add_flag("credits_found", f.credits_found != 0);
        report.add("credits_found_reason", std::string(f.credits_found_reason));
        // One flag covers the block, the frame, the contrast and the time of the drop, so they are
        // present or null together.
        integer("drop_block", f.has_drop, f.drop_block);
        integer("drop_frame", f.has_drop, f.drop_frame);
        number("drop_contrast", f.has_drop, f.drop_contrast, 2);
        add_time(report, "drop", at_rate(f.has_drop, f.drop_frame));
        report.add("run_length", f.run_length);
        report.add("block_count", f.block_count);
        integer("threshold", f.has_threshold, f.threshold);
        text("plot", f.plot);
        report.add("source", std::string("log"));
        return;
    }
    report.add("source", std::string("film"));
    report.add("film_codec", std::string(f.film_codec));
    report.add("width", f.width);
    report.add("height", f.height);
    report.add("fps", f.frame_rate, 6);
    report.add("frame_rate", f.frame_rate, 6);
    report.add("last_frame", f.last_frame);
    add_time(report, "last_frame", at_rate(1, f.last_frame));
    report.add_flag("credits_found", f.credits_found != 0);
    report.add("confidence", f.confidence, 2);
    text("credits_kind", f.credits_kind);
    // Start and end have separate flags, so one can be null while the other is known. Their times
    // below use the same flags.
    integer("credits_start", f.has_credits_start, f.credits_start);
    integer("credits_end", f.has_credits_end, f.credits_end);
    add_time(report, "credits_start", at_rate(f.has_credits_start, f.credits_start));
    add_time(report, "credits_end", at_rate(f.has_credits_end, f.credits_end));
    // This figure is already in seconds and so bypasses at_rate, which converts frame numbers.
    add_time(report, "searched_from", std::optional<double>(f.searched_from_seconds));
    report.add("pictures_read", f.pictures_read);
    // Without figures from a log these keys are left out of the record altogether, unlike the
    // others, which are written as null.
    if (f.has_log_last_frame) {
        report.add("log", log.value_or(""));
        report.add("log_format", std::string(f.log_format));
        report.add("log_last_frame", f.log_last_frame);
        integer("log_credits_start", f.has_log_credits, f.log_credits_start);
        integer("log_credits_end", f.has_log_credits, f.log_credits_end);
        // The zones depend on the same flag as the log's credits frames: with no range in the
        // log's numbering there is nothing to build a zone from, and the whole object is null.
        if (f.has_log_credits) {
            Report zones;
            zones.add("x264", std::string(f.zone_x264));
            zones.add("x265", std::string(f.zone_x265));
            zones.add("xvid", std::string(f.zone_xvid));
            zones.add("ffmpeg", std::string(f.zone_ffmpeg));
            report.add_object("zones", zones);
        } else {
            report.add_null("zones");
        }
    }
    text("plot", f.plot);
}

// Settles the options, makes the input readable more than once, finds out whether it is a film or
// a log, fills the library's settings for that kind and passes the answer to report_credits. The
// kind must be known before the options can be checked against it.
void run_credits(const Arguments& args, Report& report) {
    const std::string name = args.positional[0];
    const CreditsOptions options = credits_options(args);
    // Read once when it is a pipe: told apart, then read again as a film or a log.
    const SeekableInput input(name);
    const std::string path = input.path();
    LibraryContext library(report);
    library.name(path, name);
    // With --log the input is taken for a film without asking, because that option only makes
    // sense beside one. Otherwise the library's test overwrites this value.
    int film = 1;
    if (!options.log)
        library.run(nullptr, [&](convkit_context* ctx) { return convkit_credits_is_film(ctx, path.c_str(), &film); });
    convkit_credits_settings settings;
    convkit_credits_default_settings(&settings);
    // The settings hold plain pointers into strings owned by this function. Each of those strings
    // must stay alive and unchanged until the credits call further down has returned.
    settings.input_name = name.c_str();
    // Declared outside the block that fills it, since settings.plot points into it and would
    // dangle once a string local to that block was gone.
    std::string plot_file;
    if (options.plot) {
        plot_file = output_path(*options.plot);
        settings.plot = plot_file.c_str();
        settings.plot_name = options.plot->c_str();
    }
    // Also declared outside its branch: the opened log has to last until the library reads it. It
    // stays empty when no --log is given.
    std::unique_ptr<SeekableInput> log_input;
    if (film) {
        // These refusals come before the library call, so a wrong mix of options costs no reading
        // of pictures.
        if (options.fps) throw UsageError{"--fps is for a log: a film's frame rate is its own"};
        if (options.run_selector) throw UsageError{"--run-selector is for a log alone"};
        if (options.log) {
            log_input = std::make_unique<SeekableInput>(*options.log, credits_log_input());
            library.name(log_input->path(), *options.log);
            settings.log = log_input->path().c_str();
            settings.log_name = options.log->c_str();
        }
    } else {
        // A selector of 10 falls on the "10 or less" side of the option's rule, giving runs of 5
        // blocks.
        settings.run_selector = options.run_selector.value_or(10);
        // 0 stands for no frame rate given. It cannot be mistaken for a real one, as parse_fps
        // accepts nothing below 0.01.
        settings.fps = options.fps.value_or(0);
    }
    // The library refuses a plot it cannot write whole before it reads, and
    // leaves the plot's name as it was when the call fails or an interrupt
    // cancels it.
    convkit_credits* credits = nullptr;
    // Only a film gets a progress label, as reading its pictures is the long job; a log is read
    // without one.
    library.run(film ? "reading pictures" : nullptr, [&](convkit_context* ctx) {
        return film ? convkit_credits_from_film(ctx, path.c_str(), &settings, &credits)
                    : convkit_credits_from_log(ctx, path.c_str(), &settings, &credits);
    });
    // Ownership is taken before the report is built, so the answer is freed even if report_credits
    // throws, and not before its texts have been copied out.
    const std::unique_ptr<convkit_credits, void (*)(convkit_credits*)> answer(credits, convkit_credits_free);
    report_credits(credits, library, report, name, options.log);
}

}  // namespace

// The two 1s after the option list are the least and most positional words. run_credits relies on
// them when it reads positional[0] without a check. The block counts and ratios in the help
// describe the library's reckoning; nothing in this command computes them, so a change there must
// be carried over by hand.
Command credits_command() {
    return {"credits",
            "LOG|FILM [--log LOG] [--run-selector N] [--fps F] [--plot FILE.svg]",
            "find where end credits begin, from a film or its first-pass log",
            {{"The log holds one line of figures per frame: the statistics log of seven "
              "label/number pairs, or the first-pass log of ffmpeg's own encoders (-pass 1), "
              "x264, x265 or Xvid, told apart by their content. The frames are grouped in "
              "blocks of 25; going back from 60 blocks before the end, the credits are taken "
              "to begin 32 blocks after the last run of blocks whose mean is above 3/4 of the "
              "film's (credits_start). The drop is the tool's own estimate, over every block: "
              "where the quiet ending begins, back from the end to where two of four blocks "
              "are twice as busy. credits_found says whether the film before it is at least "
              "twice as busy as the rest (drop_contrast) and, on x264's and x265's logs, whose "
              "macroblock kinds tell it, whether the ending's coded blocks carry text rather "
              "than a calm scene's smooth shading; credits_found_reason says why, and "
              "cannot_tell where the log's figures cannot tell credits from a calm dark scene."},
             {"Given a film (any file libavformat opens: AVI, MKV, MP4, OGM...), the answer "
              "comes from its pictures, read from the end backwards at reduced size: the "
              "first and last frame of the last long run of light text lines on a dark "
              "ground, rolling or carded, beside a picture or not, and a post-credits scene "
              "after them or not. FFmpeg's libavformat, libavcodec and libavutil are loaded "
              "when a film is read. With --log, the answer is still the picture's, given in "
              "the log's frame numbers too, with the zone that gives the credits fewer bits "
              "in a second pass (x264, x265, Xvid, ffmpeg)."},
             {&kLog, &kRunSelector, &kFps, &kPlot}},
            {&kLog, &kRunSelector, &kFps, &kPlot},
            1,
            1,
            run_credits,
            {{"convkit credits divx2pass.log --fps 25", "where the credits begin, as frames and times"},
             {"convkit credits film.avi --log divx2pass.log", "the credits from the pictures, as a second-pass zone"},
             {"convkit credits divx2pass.log --plot - | rsvg-convert -o credits.png", "the plot, as a PNG picture"}},
            {{0}, {}, {&kPlot}, false, false, true}};
}

}  // namespace cli
