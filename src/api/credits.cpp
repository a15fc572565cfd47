// convkit_credits_*: where end credits begin, from a first-pass log or from
// a film's pictures, as `convkit credits` reports it, with its plot.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/context.h"
#include "api/json_text.h"
#include "credits/any_log.h"
#include "credits/credits_drop.h"
#include "credits/log_or_film.h"
#include "credits/picture/film_frames.h"
#include "credits/picture/picture_credits.h"
#include "credits/plot/credits_plot.h"
#include "platform/file_identity.h"
#include "platform/file_kind.h"
#include "platform/output_check.h"
#include "platform/safe_output.h"

// The result of either search, one from a log or one from a film. `facts` holds bare pointers into
// the strings beside it, so the object must stay where it is once point_facts has run; the
// unique_ptr's release hands over the address without moving it.
struct convkit_credits {
    convkit_credits_facts facts{};
    // The texts the facts point into.
    std::string source, log_format, reason, film_codec, kind, plot;
    // In the order x264, x265, xvid, ffmpeg, which point_facts and the zones' JSON both rely on.
    // Filled only when a film is searched with a log at hand and credits are found.
    std::string zones[4];
    std::vector<std::string> warnings;
    std::string json;
};

namespace {

// The names the settings give, or the paths themselves.
struct Names {
    // For messages, JSON and the plot's title only; files are opened by the paths.
    std::string input, log, plot;
};

Names names_of(const convkit_credits_settings& settings, const char* input) {
    // The given name wins, then the path, then an empty string: std::string must not be built from
    // null.
    const auto name = [](const char* given, const char* path) { return std::string(given ? given : path ? path : ""); };
    return {name(settings.input_name, input), name(settings.log_name, settings.log),
            name(settings.plot_name, settings.plot)};
}

// Null settings mean the defaults. Given ones are copied as they stand, so a caller should start
// from convkit_credits_default_settings: zeroed settings have a run selector of 0, which a film
// search refuses.
convkit_credits_settings settings_or_defaults(const convkit_credits_settings* given) {
    convkit_credits_settings settings;
    convkit_credits_default_settings(&settings);
    return given ? *given : settings;
}

// The plot written under a temporary name that takes `path` once whole.
convkit_status write_plot(convkit_context* ctx, const char* path, const std::string& shown, const std::string& text) {
    platform::SafeOutput out;
    const auto failed = [&](api::OutputFault fault) {
        // Read before any string is built, which could change errno.
        const int error = errno;
        return ctx->fail(api::output_status(fault), "cannot write '" + shown + "'" +
                                                       (error != 0 ? std::string(": ") + std::strerror(error) : ""));
    };
    // Cleared so that a failure that sets no errno is not explained with the reason of some
    // earlier one.
    errno = 0;
    if (!out.open(path)) return failed(api::OutputFault::unopened);
    const bool written = std::fwrite(text.data(), 1, text.size(), out.file()) == text.size();
    // commit() is not tried after a short write, so an incomplete plot does not take the final
    // name.
    if (!written || !out.commit()) return failed(api::OutputFault::unwritten);
    return CONVKIT_OK;
}

// A plot that would overwrite what is read is refused before anything is.
convkit_status refuse_plot_over(convkit_context* ctx, const char* plot, const char* input, const std::string& shown,
                                const char* what) {
    // The files are compared, not the spelling of their names. A missing plot or input leaves
    // nothing to compare, which lets film_credits pass its optional log straight in.
    if (plot != nullptr && input != nullptr && platform::same_file(input, plot))
        return ctx->fail(CONVKIT_ERROR_ARGUMENT, "'" + shown + "' is the " + what + " itself; nothing written");
    return CONVKIT_OK;
}

// A plot that cannot be written whole is refused before the search, which
// may take minutes on a film.
convkit_status refuse_plot_place(convkit_context* ctx, const char* plot, const std::string& shown) {
    if (plot == nullptr) return CONVKIT_OK;
    if (auto refusal = platform::output_refusal(plot)) {
        // The refusal quotes the path that was checked, while the caller may know the plot by
        // another name. With the path /tmp/x1 shown as credits.svg, each '/tmp/x1' in the text
        // becomes 'credits.svg'. The quotes are part of the search, so a longer path that merely
        // begins the same way is left alone.
        if (shown != plot) {
            const std::string quoted = "'" + std::string(plot) + "'";
            for (std::size_t at = refusal->find(quoted); at != std::string::npos; at = refusal->find(quoted, at + 1))
                refusal->replace(at, quoted.size(), "'" + shown + "'");
        }
        return ctx->fail(CONVKIT_ERROR_OPEN, *refusal);
    }
    return CONVKIT_OK;
}

// Seconds from a frame number: frame 43200 at 24 frames a second is 1800. Without a rate there is
// no time, and the result is empty instead of a division by zero.
std::optional<double> at_rate(std::int64_t frame, double fps) {
    return fps > 0 ? std::optional<double>(static_cast<double>(frame) / fps) : std::nullopt;
}

// The frame number a log gives the film's frame `frame`: the statistics log
// counts from 1, the encoders' logs from 0.
std::int64_t log_frame(credits::LogKind kind, std::int64_t frame) {
    return kind == credits::LogKind::statistics ? frame + 1 : frame;
}

// For findings that do not fail the call. The text goes to the sink first, because the next line
// moves it into the result.
void warn(convkit_context* ctx, convkit_credits& result, std::string text) {
    ctx->sink.message(platform::MessageLevel::warning, text);
    result.warnings.push_back(std::move(text));
}

// The pointers of the facts into the result's own texts.
void point_facts(convkit_credits& r) {
    const auto text = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    r.facts.source = text(r.source);
    r.facts.log_format = text(r.log_format);
    r.facts.credits_found_reason = text(r.reason);
    r.facts.film_codec = text(r.film_codec);
    r.facts.credits_kind = text(r.kind);
    r.facts.plot = text(r.plot);
    r.facts.zone_x264 = text(r.zones[0]);
    r.facts.zone_x265 = text(r.zones[1]);
    r.facts.zone_xvid = text(r.zones[2]);
    r.facts.zone_ffmpeg = text(r.zones[3]);
}

// Turns a facts pair, the has_ flag and its value, into the optional that the JSON writer takes,
// so that the 0 standing in an absent fact is not reported as a figure.
template <typename T>
std::optional<T> when(int has, T value) {
    return has ? std::optional<T>(value) : std::nullopt;
}

// Finds the credits in a first-pass log. The arguments and the plot's place are checked before the
// log is opened; then come the detection, the facts, the plot and the JSON. `credits` is filled at
// the very end, so a failure on the way, a plot that cannot be written included, leaves it null.
convkit_status log_credits(convkit_context* ctx, const char* path, const convkit_credits_settings& settings,
                           convkit_credits** credits) {
    const Names names = names_of(settings, path);
    if (settings.log != nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "a log is read alone: no second log");
    // 0 means no rate was given. The range is tested in the negated form so that a NaN, for which
    // both comparisons are false, is refused as well.
    if (settings.fps != 0 && !(settings.fps >= 0.01 && settings.fps <= 1000))
        return ctx->fail(CONVKIT_ERROR_ARGUMENT, "the frame rate must be 0.01 to 1000 frames a second");
    // The refusals have already recorded their failure, and ctx->status holds its code.
    if (refuse_plot_over(ctx, settings.plot, path, names.plot, "log") != CONVKIT_OK) return ctx->status;
    if (refuse_plot_place(ctx, settings.plot, names.plot) != CONVKIT_OK) return ctx->status;
    if (ctx->cancel_requested.exchange(false)) return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
    if (ctx->require_readable(path) != CONVKIT_OK) return ctx->status;
    const double fps = settings.fps;

    // The detection, kept with its block table for the plot: on a statistics
    // log the library's own, on an encoder's log the same rule over its frames.
    credits::BlockTable table;
    credits::BlockDetails details;
    const auto found = credits::detect_end_credits_in_any_log(path, settings.run_selector, table, &details);
    // An empty result means the log could not be opened; a log that opens but holds no frames is
    // told apart below.
    if (!found) return ctx->fail(CONVKIT_ERROR_OPEN, "cannot open '" + names.input + "'");
    const credits::Detection& detection = found->detection;
    // The library answers 0 for both; there is nothing to answer for.
    if (!detection.frame_lines) return ctx->fail(CONVKIT_ERROR_FORMAT, "no frame lines in '" + names.input + "'");
    // A second opinion on the same blocks: the detection names a start in any case, and the drop
    // tells whether the bits really fall there.
    const credits::CreditsDrop drop = credits::measure_drop(details);

    auto result = std::make_unique<convkit_credits>();
    convkit_credits_facts& f = result->facts;
    result->source = "log";
    result->log_format = credits::log_kind_name(found->kind);
    result->reason = credits::drop_reason_name(drop.reason);
    f.has_frame_rate = fps > 0;
    f.frame_rate = fps > 0 ? fps : 0;
    f.last_frame = detection.last_frame;
    // credits_found follows the drop, while credits_start is set regardless. A caller must look at
    // credits_found before acting on the start frame.
    f.credits_found = drop.clear;
    f.has_credits_start = 1;
    f.credits_start = detection.credits_start;
    // A negative block means no drop was measured; the three drop facts then keep the 0 they were
    // created with.
    f.has_drop = drop.block >= 0;
    if (f.has_drop) {
        f.drop_block = drop.block;
        f.drop_frame = drop.first_frame;
        f.drop_contrast = drop.contrast;
    }
    f.run_length = detection.run_length;
    f.block_count = static_cast<std::int64_t>(table.count());
    // A detection that did not scan has no threshold to report.
    f.has_threshold = detection.scanned;
    f.threshold = detection.scanned ? detection.threshold : 0;

    // Written before the result is handed out, so that success means the plot is in place too.
    if (settings.plot != nullptr) {
        const std::string svg = credits::credits_plot_svg(names.input, table, detection, drop, fps);
        if (write_plot(ctx, settings.plot, names.plot, svg) != CONVKIT_OK) return ctx->status;
        result->plot = names.plot;
    }

    api::JsonObject out;
    out.text("input", names.input);
    out.text("log_format", result->log_format);
    out.integer("last_frame", f.last_frame);
    out.integer("credits_start", f.credits_start);
    // "fps" is schema 1.0's first name for it, kept beside the name every
    // other command gives a frame rate.
    for (const char* key : {"fps", "frame_rate"}) out.number(key, when(f.has_frame_rate, fps), 6);
    // Times need a rate: without fps, at_rate gives an empty value and only the frame numbers
    // remain.
    out.time("last_frame", at_rate(f.last_frame, fps));
    out.time("credits_start", at_rate(f.credits_start, fps));
    out.flag("credits_found", f.credits_found != 0);
    out.text("credits_found_reason", result->reason);
    out.integer("drop_block", when<std::int64_t>(f.has_drop, f.drop_block));
    out.integer("drop_frame", when<std::int64_t>(f.has_drop, f.drop_frame));
    out.number("drop_contrast", when(f.has_drop, f.drop_contrast), 2);
    out.time("drop", f.has_drop ? at_rate(f.drop_frame, fps) : std::nullopt);
    out.integer("run_length", f.run_length);
    out.integer("block_count", f.block_count);
    out.integer("threshold", when<std::int64_t>(f.has_threshold, f.threshold));
    out.text("plot", settings.plot ? std::optional<std::string>(names.plot) : std::nullopt);
    out.text("source", result->source);
    out.texts("warnings", {});
    // The detection goes through the family's reader, not the exports, which alone write messages.
    out.texts("messages", {});
    result->json = out.str();
    point_facts(*result);
    *credits = result.release();
    return CONVKIT_OK;
}

// Returns CONVKIT_OK for an opened film, else the recorded failure. Missing libraries are classed
// as internal, since the film may be sound, and a file that is no film or has no video as a format
// error.
convkit_status opening_failure(convkit_context* ctx, const credits::OpenedFilm& opened, const std::string& film) {
    const std::string words = "cannot read the pictures of '" + film + "': " + opened.detail;
    switch (opened.outcome) {
        case credits::FilmOpening::opened: break;
        case credits::FilmOpening::unavailable: return ctx->fail(CONVKIT_ERROR_INTERNAL, words);
        case credits::FilmOpening::libraries_missing:
            return ctx->fail(CONVKIT_ERROR_INTERNAL,
                             words + " (install FFmpeg's libraries of those major versions)");
        case credits::FilmOpening::not_a_film:
        case credits::FilmOpening::no_video: return ctx->fail(CONVKIT_ERROR_FORMAT, words);
    }
    return CONVKIT_OK;
}

convkit_status cancelled(convkit_context* ctx) {
    // Takes the flag down so that the next call on this context is not stopped by the same cancel.
    // When it was the progress callback that stopped the search, the flag may be down already.
    ctx->cancel_requested.store(false);
    return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
}

// Finds the credits in a film's pictures and, with a log given, carries the frame range over to
// the log's numbering and to encoder zones. The JSON grows along the way, in step with the facts,
// because the log and plot parts are optional; it is closed only after the last warning could have
// been added.
convkit_status film_credits(convkit_context* ctx, const char* path, const convkit_credits_settings& settings,
                            convkit_credits** credits) {
    const Names names = names_of(settings, path);
    if (refuse_plot_over(ctx, settings.plot, path, names.plot, "film") != CONVKIT_OK) return ctx->status;
    // The plot must spare both inputs, the film and the log.
    if (refuse_plot_over(ctx, settings.plot, settings.log, names.plot, "log") != CONVKIT_OK) return ctx->status;
    if (settings.fps != 0) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "a film's frame rate is its own: no fps");
    // 10 is the default that convkit_credits_default_settings sets, so another value shows that
    // the caller chose one, which has no meaning for pictures.
    if (settings.run_selector != 10) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "the run selector is for a log alone");
    if (refuse_plot_place(ctx, settings.plot, names.plot) != CONVKIT_OK) return ctx->status;
    if (ctx->cancel_requested.exchange(false)) return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
    if (ctx->require_readable(path) != CONVKIT_OK) return ctx->status;

    credits::OpenedFilm opened = credits::open_film(path);
    if (opening_failure(ctx, opened, names.input) != CONVKIT_OK) return ctx->status;
    // A reference into `opened`, which must therefore live until the thumbnails have been taken.
    credits::FilmFrames& frames = *opened.frames;
    const credits::FilmFacts facts = frames.facts();
    // Written as "not above 0" so that zero, negative and NaN figures are all refused; frame times
    // are divided by this rate later.
    if (!(facts.fps > 0) || !(facts.duration_seconds > 0))
        return ctx->fail(CONVKIT_ERROR_FORMAT, "'" + names.input + "' tells neither its frame rate nor its length");
    credits::PictureSearch search;
    // The search reports through the context's step(), which brings both the progress callback and
    // convkit_cancel into it.
    search.step = [ctx](std::int64_t done, std::int64_t total) { return ctx->step(done, total); };
    const credits::PictureCredits found = credits::find_credits_in_pictures(frames, search);
    if (found.cancelled) return cancelled(ctx);
    // Has to come before samples.back() below, which needs at least one sample.
    if (found.pictures_read == 0)
        return ctx->fail(CONVKIT_ERROR_FORMAT, "no picture of '" + names.input + "' could be decoded");

    auto result = std::make_unique<convkit_credits>();
    // Part of the film was still read, so this is a warning and the search's answer stands.
    if (found.read_failed) warn(ctx, *result, "the film could not be read everywhere in its last part");
    convkit_credits_facts& f = result->facts;
    const double fps = facts.fps;
    result->source = "film";
    result->film_codec = facts.codec;
    f.width = facts.width;
    f.height = facts.height;
    f.has_frame_rate = 1;
    f.frame_rate = fps;
    // The frame of the last picture sampled, not a count taken from the file's header.
    f.last_frame = found.samples.back().frame;
    f.credits_found = found.found;
    f.confidence = found.confidence;
    // Unlike a log's result, a film's has no start or end at all when nothing is found: the has_
    // flags stay 0 and the kind stays null.
    if (found.found) {
        result->kind = credits::credits_kind_name(found.kind);
        f.has_credits_start = f.has_credits_end = 1;
        f.credits_start = found.first_frame;
        f.credits_end = found.last_frame;
    }
    f.searched_from_seconds = found.searched_from_seconds;
    f.pictures_read = found.pictures_read;

    api::JsonObject out;
    out.text("input", names.input);
    out.text("source", result->source);
    out.text("film_codec", result->film_codec);
    out.integer("width", f.width);
    out.integer("height", f.height);
    out.number("fps", fps, 6);
    out.number("frame_rate", fps, 6);
    out.integer("last_frame", f.last_frame);
    out.time("last_frame", at_rate(f.last_frame, fps));
    out.flag("credits_found", found.found);
    out.number("confidence", found.confidence, 2);
    out.text("credits_kind", found.found ? std::optional<std::string>(result->kind) : std::nullopt);
    out.integer("credits_start", when<std::int64_t>(f.has_credits_start, f.credits_start));
    out.integer("credits_end", when<std::int64_t>(f.has_credits_end, f.credits_end));
    out.time("credits_start", found.found ? at_rate(f.credits_start, fps) : std::nullopt);
    out.time("credits_end", found.found ? at_rate(f.credits_end, fps) : std::nullopt);
    out.time("searched_from", found.searched_from_seconds);
    out.integer("pictures_read", f.pictures_read);

    if (settings.log != nullptr) {
        if (ctx->require_readable(settings.log) != CONVKIT_OK) return ctx->status;
        credits::BlockTable table;
        // Only the log's kind and last frame are used from here on. Where the credits lie is
        // decided by the pictures.
        const auto read = credits::detect_end_credits_in_any_log(settings.log, 10, table);
        if (!read) return ctx->fail(CONVKIT_ERROR_OPEN, "cannot open '" + names.log + "'");
        if (!read->detection.frame_lines)
            return ctx->fail(CONVKIT_ERROR_FORMAT, "no frame lines in '" + names.log + "'");
        const credits::LogKind kind = read->kind;
        const std::int64_t log_last = read->detection.last_frame;
        result->log_format = credits::log_kind_name(kind);
        f.has_log_last_frame = 1;
        f.log_last_frame = log_last;
        out.text("log", names.log);
        out.text("log_format", result->log_format);
        out.integer("log_last_frame", log_last);
        // One frame of difference is let pass. A film ending at frame 2999 is frame 3000 in a
        // statistics log: a log that ends at 2999 agrees, one that ends at 2990 draws the warning.
        // The call goes on either way.
        if (std::llabs(log_frame(kind, f.last_frame) - log_last) > 1)
            warn(ctx, *result,
                 "the log ends at frame " + std::to_string(log_last) + ", the film at frame " +
                     std::to_string(log_frame(kind, f.last_frame)) +
                     " of the log's numbering: not a pass over this film?");
        if (found.found) {
            const std::int64_t start = log_frame(kind, found.first_frame);
            // The end is held within the log, but never before the start. In a statistics log that
            // ends at 2999, film frames 2700 to 2999 become 2701 to 3000, cut to 2999. Should the
            // log end before 2701, the range shrinks to that one frame.
            const std::int64_t end = std::max(start, std::min<std::int64_t>(log_frame(kind, found.last_frame), log_last));
            f.has_log_credits = 1;
            f.log_credits_start = start;
            f.log_credits_end = end;
            out.integer("log_credits_start", start);
            out.integer("log_credits_end", end);
            // A fifth of the bits: credits stay legible at a much higher quantiser.
            const std::string range = std::to_string(start) + "," + std::to_string(end);
            result->zones[0] = "--zones " + range + ",b=0.2";
            result->zones[1] = "--zones " + range + ",b=0.2";
            // An Xvid zone has a start but no end, so a second zone brings the weight back to 1.0
            // on the frame after the credits. For 2701 to 2999 the text is "-zones
            // 2701,w,0.2/3000,w,1.0".
            result->zones[2] = "-zones " + std::to_string(start) + ",w,0.2/" + std::to_string(end + 1) + ",w,1.0";
            // FFmpeg reads a negative third figure as a percentage of the usual quality factor:
            // -20 is the same 0.2 as in the other zones.
            result->zones[3] = "-rc_override " + range + ",-20";
            api::JsonObject zones;
            const char* const encoders[] = {"x264", "x265", "xvid", "ffmpeg"};
            for (int i = 0; i < 4; ++i) zones.text(encoders[i], result->zones[i]);
            // Already JSON text, so it goes in raw and not as a quoted string.
            out.raw("zones", zones.str());
        } else {
            // With a log but no credits the keys are still written, without a value; with no log
            // at all they are left out.
            out.integer("log_credits_start", std::nullopt);
            out.integer("log_credits_end", std::nullopt);
            out.raw("zones", "null");
        }
    }

    if (settings.plot != nullptr) {
        // Asks only for the cancel flag: the thumbnails do not report to the progress callback.
        const auto go_on = [ctx] { return !ctx->cancel_requested.load(); };
        const std::vector<credits::FilmThumbnail> thumbnails = credits::film_thumbnails(frames, found, fps, go_on);
        // Stopped thumbnails may be incomplete, so the call ends here, before a plot is drawn from
        // them.
        if (ctx->cancel_requested.load()) return cancelled(ctx);
        const std::string svg = credits::film_credits_plot_svg(names.input, found, fps, thumbnails);
        if (write_plot(ctx, settings.plot, names.plot, svg) != CONVKIT_OK) return ctx->status;
        result->plot = names.plot;
        out.text("plot", names.plot);
    } else {
        out.text("plot", std::optional<std::string>());
    }
    // Written this late because the comparison with the log may have added a warning.
    out.texts("warnings", result->warnings);
    // The pictures are read through libavformat, not the exports, which alone write messages.
    out.texts("messages", {});
    result->json = out.str();
    // The log format, zones and plot name are all set by now, as the pointers require.
    point_facts(*result);
    *credits = result.release();
    return CONVKIT_OK;
}

}  // namespace

extern "C" {

// Clears all the settings and then sets the one default that is not zero. Null is ignored.
void convkit_credits_default_settings(convkit_credits_settings* settings) {
    if (settings == nullptr) return;
    *settings = convkit_credits_settings{};
    settings->run_selector = 10;
}

// Sets `film` to 0 for a pipe, for what looks like a log and for a file that is not a film, else
// to 1. That includes a film that cannot be opened for want of FFmpeg's libraries:
// convkit_credits_from_film then tells the caller the reason.
convkit_status convkit_credits_is_film(convkit_context* ctx, const char* path, int* film) {
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (path == nullptr || film == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no file name or no result");
        if (ctx->cancel_requested.exchange(false)) return ctx->fail(CONVKIT_ERROR_CANCELLED, "cancelled");
        *film = 0;
        // A pipe gives its bytes once: neither reader could read it again.
        if (platform::path_kind(path) == platform::FileKind::pipe || credits::looks_like_log(path))
            return CONVKIT_OK;
        // Binary bytes that no demuxer takes may still be a damaged log.
        *film = credits::open_film(path).outcome != credits::FilmOpening::not_a_film;
        return CONVKIT_OK;
    });
}

convkit_status convkit_credits_from_log(convkit_context* ctx, const char* log, const convkit_credits_settings* settings,
                                        convkit_credits** credits) {
    if (credits != nullptr) *credits = nullptr;
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        // There is nowhere to put an answer without `credits`, so null is refused even when the
        // caller wants nothing but the plot.
        if (log == nullptr || credits == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no file name or no result");
        return log_credits(ctx, log, settings_or_defaults(settings), credits);
    });
}

convkit_status convkit_credits_from_film(convkit_context* ctx, const char* film,
                                         const convkit_credits_settings* settings, convkit_credits** credits) {
    if (credits != nullptr) *credits = nullptr;
    if (ctx == nullptr) return CONVKIT_ERROR_ARGUMENT;
    return ctx->run([&] {
        if (film == nullptr || credits == nullptr) return ctx->fail(CONVKIT_ERROR_ARGUMENT, "no file name or no result");
        return film_credits(ctx, film, settings_or_defaults(settings), credits);
    });
}

void convkit_credits_free(convkit_credits* credits) { delete credits; }

// Copies the facts but not their texts: the pointers in the copy lead into the result and end with
// convkit_credits_free. There is no context here, so a null argument is answered by the code alone
// and no message is recorded.
convkit_status convkit_credits_get_facts(const convkit_credits* credits, convkit_credits_facts* facts) {
    if (credits == nullptr || facts == nullptr) return CONVKIT_ERROR_ARGUMENT;
    *facts = credits->facts;
    return CONVKIT_OK;
}

size_t convkit_credits_warning_count(const convkit_credits* credits) {
    return credits ? credits->warnings.size() : 0;
}

// Null past the last warning, so a caller may also read on until null comes back.
const char* convkit_credits_warning(const convkit_credits* credits, size_t index) {
    return credits && index < credits->warnings.size() ? credits->warnings[index].c_str() : nullptr;
}

const char* convkit_credits_json(const convkit_credits* credits) { return credits ? credits->json.c_str() : ""; }

}  // extern "C"
