// convkit info FILE...
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli.h"
#include "convkit/convkit_api.h"
#include "files.h"
#include "library_context.h"
#include "message.h"
#include "units.h"

namespace cli {
namespace {

// Turns the interface's pair of flag and value into an optional. When the flag is 0 the value is
// ignored, whatever it holds, so a meaningless 0 does not reach the report as a figure.
template <typename T>
std::optional<T> figure(int has, T value) {
    return has ? std::optional<T>(value) : std::nullopt;
}

// The key is written even when there is no value, so that the records of all streams have the same
// keys.
void add_optional(Report& report, const std::string& key, const std::optional<std::int64_t>& value) {
    if (value) report.add(key, *value);
    else report.add_null(key);
}

// Chosen for plain C strings: a null pointer gives null, while an empty string is still reported
// as a text.
void add_optional(Report& report, const std::string& key, const char* text) {
    if (text != nullptr) report.add(key, std::string(text));
    else report.add_null(key);
}

void add_optional_number(Report& report, const std::string& key, const std::optional<double>& value, int decimals) {
    if (value) report.add(key, *value, decimals);
    else report.add_null(key);
}

// The bit rate of `bytes` over `seconds` in kbit/s; none without a running time.
std::optional<double> bitrate_kbps(const std::optional<std::int64_t>& bytes, const std::optional<double>& seconds) {
    // A running time of 0 counts as none, which also keeps the division below away from zero.
    if (!bytes || !seconds || *seconds <= 0) return std::nullopt;
    // For example, 1500000 bytes over 60 seconds are 12000000 bits, or 200 kbit/s. Converting to
    // double first means the multiplication by 8 cannot overflow an integer.
    return static_cast<double>(*bytes) * 8 / *seconds / 1000;
}

// Size and duration are unpacked up front because each is reported by itself and both are needed
// again for the bit rate, which is null if either is missing.
Report stream_report(const convkit_stream_facts& stream, std::size_t index) {
    const std::optional<double> seconds = figure(stream.has_seconds, stream.seconds);
    const std::optional<std::int64_t> size_bytes = figure(stream.has_size_bytes, stream.size_bytes);
    Report report;
    report.add("index", static_cast<std::int64_t>(index));
    report.add("kind", std::string(stream.kind));
    report.add("codec", std::string(stream.codec));
    add_optional(report, "frame_count", figure(stream.has_frame_count, stream.frame_count));
    add_optional(report, "packet_count", figure(stream.has_packet_count, stream.packet_count));
    add_time(report, "duration", seconds);
    add_optional_number(report, "frame_rate", figure(stream.has_frame_rate, stream.frame_rate), 6);
    // Width and height share one flag, so they are known or null together.
    add_optional(report, "width", figure(stream.has_size, stream.width));
    add_optional(report, "height", figure(stream.has_size, stream.height));
    add_optional(report, "channels", figure(stream.has_channels, stream.channels));
    add_optional(report, "samplerate_hz", figure(stream.has_samplerate, stream.samplerate_hz));
    add_optional(report, "size_bytes", size_bytes);
    add_optional_number(report, "bitrate_kbps", bitrate_kbps(size_bytes, seconds), 3);
    add_optional(report, "language", stream.language);
    add_optional(report, "title", stream.title);
    return report;
}

// One file's record; throws OperationFailed for a file that is neither.
Report file_report(const std::string& name, LibraryContext& library) {
    const SeekableInput input(name, avi_or_ogg_input());
    library.name(input.path(), name);
    convkit_media* media = nullptr;
    // A failed read leaves this function by an exception that run_info catches, so the lines below
    // only deal with a file that was read.
    library.run(nullptr, [&](convkit_context* ctx) { return convkit_media_read(ctx, input.path().c_str(), &media); });
    // From here the handle frees the media on every way out, including an exception while the
    // record is built. What the record keeps is copied into strings of its own.
    const Handle<convkit_media, convkit_media_free> owned_media(media);
    // In the lines the run's warnings name the file; in JSON each record carries its own.
    std::vector<std::string> warnings;
    for (std::size_t at = 0; at < convkit_media_warning_count(media); ++at) {
        warnings.push_back(convkit_media_warning(media, at));
        library.warn(compose("'{}': {}", input.path(), warnings.back()));
    }
    Report report;
    report.add("input", name);
    report.add("format", std::string(convkit_media_format(media)));
    const std::int64_t size = convkit_media_size_bytes(media);
    report.add("size_bytes", size);
    double duration = 0;
    const int has_duration = convkit_media_duration(media, &duration);
    // A file without a duration leaves the flag at 0, and the initial 0 above is then reported as
    // null and not as a length of zero.
    const std::optional<double> seconds = figure(has_duration, duration);
    add_time(report, "duration", seconds);
    // This rate is reckoned from the size of the whole file, container included, whereas a
    // stream's rate counts only the bytes of its own packets. The streams' rates therefore need
    // not add up to it.
    add_optional_number(report, "bitrate_kbps",
                        seconds && *seconds > 0 ? std::optional<double>(size * 8.0 / *seconds / 1000) : std::nullopt,
                        3);
    std::vector<Report> streams;
    for (std::size_t i = 0; i < convkit_media_stream_count(media); ++i) {
        // A fresh, zeroed struct for each stream keeps figures of the previous one from showing up
        // in the next.
        convkit_stream_facts stream{};
        convkit_media_stream(media, i, &stream);
        streams.push_back(stream_report(stream, i));
    }
    report.add_objects("streams", streams);
    report.add_list("warnings", warnings);
    // Nothing in info calls the library's exports, which alone write messages.
    report.add_list("messages", {});
    return report;
}

void run_info(const Arguments& args, Report& report) {
    // Every file gets its record; one that cannot be read is named with why,
    // and the run fails once all are done.
    LibraryContext library(report);
    // Records are added in the order of the command line, failed files included, so the results
    // can be matched to the names given.
    for (const std::string& name : args.positional) {
        try {
            // file_report returns a finished record or throws, so a file that fails halfway leaves
            // no partial record behind.
            report.add_record(file_report(name, library));
        } catch (const OperationFailed& failure) {
            // This marks the run as failed without stopping the loop. Only OperationFailed is
            // handled this way; another exception, such as memory running out, still ends the run.
            report.fail_input(failure.message);
            // The record of a failed file has an error object in place of the figures, but keeps
            // the input, warnings and messages keys, so a script can read those from every record.
            Report error, record;
            error.add("message", failure.message);
            record.add("input", name);
            record.add_object("error", error);
            record.add_list("warnings", {});
            record.add_list("messages", {});
            report.add_record(record);
        }
    }
}

}  // namespace

Command info_command() {
    // One FILE is the least; -1 converted to an unsigned size is the largest value of the type,
    // which in effect sets no upper limit.
    return {"info", "FILE...", "what the streams of AVI, Ogg and OGM files hold",
            {{"For each FILE: its format, size, duration and bit rate, and for each stream "
              "its kind (video, audio, text, data), codec (an AVI video's fourcc, an audio "
              "format, an Ogg codec, an OGM stream's fourcc), frame and packet counts, "
              "duration, frame rate, width and height, channels and sample rate, the bytes "
              "of its packets and their bit rate, and its language and title tags. Figures "
              "a stream does not have are N/A (null in JSON). With --json the files are one "
              "array of objects, one per FILE. A FILE that cannot be read is named with the "
              "reason, the others are still reported, and the run exits 1."}},
            {}, 1, static_cast<std::size_t>(-1), run_info,
            {{"convkit info film.avi film.ogm", "the streams of both files"},
             {"convkit --json info *.ogm | jq -r '.[].duration_time'", "each file's running time"}},
            {{0}, {}, {}, true},
            true};
}

}  // namespace cli
