// convkit credits LOG|FILM [--log LOG] [--run-selector N] [--fps F] [--plot FILE.svg]
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "cli.h"
#include "message.h"
#include "credits/any_log.h"
#include "credits/credits_drop.h"
#include "credits/picture/film_frames.h"
#include "credits/picture/picture_credits.h"
#include "credits_plot.h"
#include "files.h"
#include "interrupts.h"
#include "platform/file_identity.h"
#include "platform/owned_file.h"
#include "units.h"

namespace cli {
namespace {

// A rate as a number (25, 23.976) or as a fraction (24000/1001), as ffmpeg
// writes it; between 1 frame in 100 seconds and 1000 a second, so that
// every time it gives has a sensible number of digits.
double parse_fps(const std::string& text) {
    const auto refused = [&] {
        return UsageError{compose(
            "not a frame rate: '{}' (frames per second from 0.01 to 1000, for example 25, 23.976 or 24000/1001)",
            text)};
    };
    const std::size_t slash = text.find('/');
    double fps = 0;
    try {
        fps = slash == std::string::npos ? parse_number(text, 0, 1e9, "a frame rate")
                                         : parse_number(text.substr(0, slash), 0, 1e9, "a frame rate") /
                                               parse_number(text.substr(slash + 1), 1, 1e9, "a frame rate");
    } catch (const UsageError&) {
        if (text.find(',') != std::string::npos) throw;  // its message says to write a point
        throw refused();
    }
    if (!(fps >= 0.01 && fps <= 1000)) throw refused();
    return fps;
}

const OptionEntry kLog{"log", ValueKind::file, {{"LOG", "with a film: the first-pass log of the film, for its numbering"}}};
const OptionEntry kRunSelector{"run-selector", ValueKind::integer,
                               {{"N", "above 10: runs of 3 blocks; 10 or less: runs of 5 (default 10)"}}};
const OptionEntry kFps{"fps", ValueKind::number,
                       {{"F", "also print the frames as times, h:mm:ss.mmm (25, 23.976 or 24000/1001; from 0.01 "
                              "to 1000)"}}};
const OptionEntry kPlot{"plot", ValueKind::file,
                        {{"FILE.svg", "draw the block values, the threshold and the credits start; for a film, the "
                                      "text found in each picture and thumbnails of the answer"}}};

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
    if (const auto selector = args.integer(kRunSelector, INT_MIN, INT_MAX, "run selector"))
        options.run_selector = static_cast<std::int32_t>(*selector);
    options.log = args.value(kLog);
    options.plot = args.value(kPlot);
    return options;
}

void run_credits_log(const std::string& log, const CreditsOptions& options, Report& report, const std::string& path) {
    const std::int32_t run_selector = options.run_selector.value_or(10);
    const double fps = options.fps.value_or(0);
    const auto& plot = options.plot;
    if (plot && platform::same_file(log.c_str(), plot->c_str()))
        throw OperationFailed{compose("'{}' is the log itself; nothing written", *plot)};
    if (plot) require_safe_output(output_path(*plot));

    // The detection, kept with its block table for the plot: on a statistics
    // log the library's own, on an encoder's log the same rule over its frames.
    credits::BlockTable table;
    credits::BlockDetails details;
    const auto found = credits::detect_end_credits_in_any_log(path.c_str(), run_selector, table, &details);
    if (!found) throw OperationFailed{compose("cannot open '{}'", log)};
    const credits::Detection& detection = found->detection;
    // The library answers 0 for both; there is nothing to answer for.
    if (!detection.frame_lines) throw OperationFailed{compose("no frame lines in '{}'", log)};
    const credits::CreditsDrop drop = credits::measure_drop(details);

    report.add("input", log);
    report.add("log_format", std::string(credits::log_kind_name(found->kind)));
    report.add("last_frame", static_cast<std::int64_t>(detection.last_frame));
    report.add("credits_start", static_cast<std::int64_t>(detection.credits_start));
    // Times only where the frame rate is given.
    const auto at_fps = [&](std::int64_t frame) {
        return fps > 0 ? std::optional<double>(static_cast<double>(frame) / fps) : std::nullopt;
    };
    // "fps" is schema 1.0's first name for it, kept beside the name every
    // other command gives a frame rate.
    for (const char* key : {"fps", "frame_rate"}) {
        if (fps > 0) report.add(key, fps, 6);
        else report.add_null(key);
    }
    add_time(report, "last_frame", at_fps(detection.last_frame));
    add_time(report, "credits_start", at_fps(detection.credits_start));
    report.add_flag("credits_found", drop.clear);
    report.add("credits_found_reason", std::string(credits::drop_reason_name(drop.reason)));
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
    add_time(report, "drop", dropped ? at_fps(drop.first_frame) : std::nullopt);
    report.add("run_length", static_cast<std::int64_t>(detection.run_length));
    report.add("block_count", static_cast<std::int64_t>(table.count()));
    if (detection.scanned) report.add("threshold", static_cast<std::int64_t>(detection.threshold));
    else report.add_null("threshold");
    if (plot) {
        const std::string plot_file = output_path(*plot);
        const OutputsOnInterrupt removal({plot_file});
        write_credits_plot(plot_file, *plot, log, table, detection, drop, fps);
        report.add("plot", *plot);
    } else {
        report.add_null("plot");
    }
}


// A first-pass log is text; every container libavformat opens starts with
// binary bytes (sizes, NULs, black luma at 0x10) within its first kilobytes.
// YUV4MPEG2 starts with a text header, so it is named.
bool looks_like_log(const std::string& name) {
    const platform::OwnedFile file = platform::open_file(name.c_str(), "rb");
    if (!file) return true;
    unsigned char head[4096];
    const std::size_t got = std::fread(head, 1, sizeof head, file.get());
    if (got >= 9 && std::string(reinterpret_cast<const char*>(head), 9) == "YUV4MPEG2") return false;
    std::size_t control = 0;
    for (std::size_t i = 0; i < got; ++i) {
        const unsigned char c = head[i];
        if (c == 0) return false;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') ++control;
    }
    return control * 100 <= got;
}

// The frame number a log gives the film's frame `frame`: the statistics log
// counts from 1, the encoders' logs from 0.
std::int64_t log_frame(credits::LogKind kind, std::int64_t frame) {
    return kind == credits::LogKind::statistics ? frame + 1 : frame;
}

void run_credits_film(const CreditsOptions& options, Report& report, const std::string& film,
                      credits::OpenedFilm opened) {
    const auto& plot = options.plot;
    if (plot && platform::same_file(film.c_str(), plot->c_str()))
        throw OperationFailed{compose("'{}' is the film itself; nothing written", *plot)};
    if (options.fps) throw UsageError{"--fps is for a log: a film's frame rate is its own"};
    if (options.run_selector) throw UsageError{"--run-selector is for a log alone"};
    switch (opened.outcome) {
        case credits::FilmOpening::opened: break;
        case credits::FilmOpening::unavailable:
            throw OperationFailed{compose("cannot read the pictures of '{}': {}", film, opened.detail)};
        case credits::FilmOpening::libraries_missing:
            throw OperationFailed{
                compose("cannot read the pictures of '{}': {} (install FFmpeg's libraries of those major versions)",
                        film, opened.detail)};
        case credits::FilmOpening::not_a_film:
        case credits::FilmOpening::no_video:
            throw OperationFailed{compose("cannot read the pictures of '{}': {}", film, opened.detail)};
    }
    credits::FilmFrames& frames = *opened.frames;
    const credits::FilmFacts facts = frames.facts();
    if (!(facts.fps > 0) || !(facts.duration_seconds > 0))
        throw OperationFailed{compose("'{}' tells neither its frame rate nor its length", film)};
    const credits::PictureCredits found = credits::find_credits_in_pictures(frames);
    if (found.pictures_read == 0) throw OperationFailed{compose("no picture of '{}' could be decoded", film)};
    if (found.read_failed) report.warn("the film could not be read everywhere in its last part");

    const double fps = facts.fps;
    const auto at = [&](std::int64_t frame) { return std::optional<double>(static_cast<double>(frame) / fps); };
    const std::int64_t last_frame = found.samples.back().frame;
    report.add("input", film);
    report.add("source", std::string("film"));
    report.add("film_codec", facts.codec);
    report.add("width", static_cast<std::int64_t>(facts.width));
    report.add("height", static_cast<std::int64_t>(facts.height));
    report.add("fps", fps, 6);
    report.add("frame_rate", fps, 6);
    report.add("last_frame", last_frame);
    add_time(report, "last_frame", at(last_frame));
    report.add_flag("credits_found", found.found);
    report.add("confidence", found.confidence, 2);
    if (found.found) {
        report.add("credits_kind", std::string(credits::credits_kind_name(found.kind)));
        report.add("credits_start", found.first_frame);
        report.add("credits_end", found.last_frame);
    } else {
        report.add_null("credits_kind");
        report.add_null("credits_start");
        report.add_null("credits_end");
    }
    add_time(report, "credits_start", found.found ? at(found.first_frame) : std::nullopt);
    add_time(report, "credits_end", found.found ? at(found.last_frame) : std::nullopt);
    add_time(report, "searched_from", std::optional<double>(found.searched_from_seconds));
    report.add("pictures_read", found.pictures_read);

    if (const auto& log = options.log) {
        const SeekableInput log_input(*log, credits_log_input());
        credits::BlockTable table;
        const auto read = credits::detect_end_credits_in_any_log(log_input.path().c_str(), 10, table);
        if (!read) throw OperationFailed{compose("cannot open '{}'", *log)};
        if (!read->detection.frame_lines) throw OperationFailed{compose("no frame lines in '{}'", *log)};
        const credits::LogKind kind = read->kind;
        const std::int64_t log_last = read->detection.last_frame;
        report.add("log", *log);
        report.add("log_format", std::string(credits::log_kind_name(kind)));
        report.add("log_last_frame", log_last);
        if (std::llabs(log_frame(kind, last_frame) - log_last) > 1)
            report.warn(compose(
                "the log ends at frame {}, the film at frame {} of the log's numbering: not a pass over this film?",
                log_last, log_frame(kind, last_frame)));
        if (found.found) {
            const std::int64_t start = log_frame(kind, found.first_frame);
            const std::int64_t end = std::max(start, std::min<std::int64_t>(log_frame(kind, found.last_frame), log_last));
            report.add("log_credits_start", start);
            report.add("log_credits_end", end);
            // A fifth of the bits: credits stay legible at a much higher quantiser.
            Report zones;
            const std::string range = std::to_string(start) + "," + std::to_string(end);
            zones.add("x264", "--zones " + range + ",b=0.2");
            zones.add("x265", "--zones " + range + ",b=0.2");
            zones.add("xvid", "-zones " + std::to_string(start) + ",w,0.2/" + std::to_string(end + 1) + ",w,1.0");
            zones.add("ffmpeg", "-rc_override " + range + ",-20");
            report.add_object("zones", zones);
        } else {
            report.add_null("log_credits_start");
            report.add_null("log_credits_end");
            report.add_null("zones");
        }
    }

    if (plot) {
        const std::string plot_file = output_path(*plot);
        const OutputsOnInterrupt removal({plot_file});
        std::vector<FilmThumbnail> thumbnails;
        if (found.found) {
            const std::int64_t inside = std::min<std::int64_t>(found.last_frame, found.first_frame + std::llround(2 * fps));
            const std::pair<std::int64_t, const char*> wanted[] = {{found.first_frame - 1, "the last film frame"},
                                                                    {found.first_frame, "the first credits frame"},
                                                                    {inside, "inside the credits"}};
            for (const auto& [frame, label] : wanted) {
                if (frame < 0) continue;
                if (auto picture = credits::picture_at(frames, frame)) thumbnails.push_back({frame, label, std::move(*picture)});
            }
        } else if (auto picture = credits::picture_at(frames, last_frame)) {
            thumbnails.push_back({last_frame, "the last frame", std::move(*picture)});
        }
        write_film_credits_plot(plot_file, *plot, film, found, fps, thumbnails);
        report.add("plot", *plot);
    } else {
        report.add_null("plot");
    }
}

void run_credits(const Arguments& args, Report& report) {
    const std::string name = args.positional[0];
    const CreditsOptions options = credits_options(args);
    // Read once when it is a pipe: told apart, then read again as a film or a log.
    const SeekableInput input(name);
    if (options.log || !looks_like_log(input.path())) {
        credits::OpenedFilm opened = credits::open_film(input.path().c_str());
        // Binary bytes that no demuxer takes may still be a damaged log.
        if (options.log || opened.outcome != credits::FilmOpening::not_a_film) {
            run_credits_film(options, report, name, std::move(opened));
            return;
        }
    }
    run_credits_log(name, options, report, input.path());
    report.add("source", std::string("log"));
}

}  // namespace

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
