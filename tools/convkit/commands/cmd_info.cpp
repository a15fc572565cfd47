// convkit info FILE...
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "cli.h"
#include "message.h"
#include "files.h"
#include "info/avi_media.h"
#include "info/media_facts.h"
#include "info/ogg_media.h"
#include "units.h"

namespace cli {
namespace {

template <typename T>
void add_optional(Report& report, const std::string& key, const std::optional<T>& value) {
    if (!value) report.add_null(key);
    else if constexpr (std::is_same_v<T, std::string>) report.add(key, *value);
    else report.add(key, static_cast<std::int64_t>(*value));
}

void add_optional_number(Report& report, const std::string& key, const std::optional<double>& value, int decimals) {
    if (value) report.add(key, *value, decimals);
    else report.add_null(key);
}

Report stream_report(const info::StreamFacts& stream, std::size_t index) {
    Report report;
    report.add("index", static_cast<std::int64_t>(index));
    report.add("kind", stream.kind);
    report.add("codec", stream.codec);
    add_optional(report, "frame_count", stream.frame_count);
    add_optional(report, "packet_count", stream.packet_count);
    add_time(report, "duration", stream.seconds);
    add_optional_number(report, "frame_rate", stream.frame_rate, 6);
    add_optional(report, "width", stream.width);
    add_optional(report, "height", stream.height);
    add_optional(report, "channels", stream.channels);
    add_optional(report, "samplerate_hz", stream.samplerate_hz);
    add_optional(report, "size_bytes", stream.size_bytes);
    add_optional_number(report, "bitrate_kbps", stream.bitrate_kbps(), 3);
    add_optional(report, "language", stream.language);
    add_optional(report, "title", stream.title);
    return report;
}

// One file's record; throws OperationFailed for a file that is neither.
Report file_report(const std::string& name, Report& run) {
    const SeekableInput input(name, avi_or_ogg_input());
    info::MediaFacts facts;
    if (!info::read_avi_media(input.path(), facts) && !info::read_ogg_media(input.path(), facts))
        throw OperationFailed{compose("'{}' is neither an AVI nor an Ogg file", name)};
    // In the lines the run's warnings name the file; in JSON each record carries its own.
    for (const std::string& warning : facts.warnings) run.warn(compose("'{}': {}", name, warning));
    Report report;
    report.add("input", name);
    report.add("format", facts.format);
    report.add("size_bytes", facts.size_bytes);
    const std::optional<double> seconds = facts.seconds();
    add_time(report, "duration", seconds);
    add_optional_number(report, "bitrate_kbps",
                        seconds && *seconds > 0 ? std::optional<double>(facts.size_bytes * 8.0 / *seconds / 1000)
                                                : std::nullopt,
                        3);
    std::vector<Report> streams;
    for (std::size_t i = 0; i < facts.streams.size(); ++i) streams.push_back(stream_report(facts.streams[i], i));
    report.add_objects("streams", streams);
    report.add_list("warnings", facts.warnings);
    // Nothing in info calls the library's exports, which alone write messages.
    report.add_list("messages", {});
    return report;
}

void run_info(const Arguments& args, Report& report) {
    // Every file gets its record; one that cannot be read is named with why,
    // and the run fails once all are done.
    for (const std::string& name : args.positional) {
        try {
            report.add_record(file_report(name, report));
        } catch (const OperationFailed& failure) {
            report.fail_input(failure.message);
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
