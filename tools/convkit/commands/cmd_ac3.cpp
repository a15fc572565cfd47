// convkit ac3-info, convkit ac3-to-wav
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "ac3/add_wave_header.h"
#include "ac3/stream_check.h"
#include "cli.h"
#include "convkit/convkit.h"
#include "files.h"
#include "interrupts.h"
#include "platform/byte_order.h"
#include "units.h"

namespace cli {
namespace {

// The stream's facts as GetAc3Info gives them; throws when the file holds
// no AC-3 stream, saying what it holds instead where that can be told.
AC3_INFO require_stream(const std::string& name, const std::string& path) {
    const ac3::StreamCheck check = ac3::check_stream(path.c_str());
    switch (check.kind) {
        case ac3::StreamKind::ac3: return check.info;
        case ac3::StreamKind::enhanced_ac3:
            throw OperationFailed{"'" + name + "' holds an E-AC-3 stream, which this tool does not read"};
        case ac3::StreamKind::unopened: throw OperationFailed{"cannot open '" + name + "'"};
        case ac3::StreamKind::none: break;
    }
    throw OperationFailed{"no AC-3 stream found in '" + name + "'"};
}

void run_ac3_info(const Arguments& args, Report& report) {
    const std::string name = args.positional[0];
    const SeekableInput input(name, ac3_input(true));
    const AC3_INFO info = require_stream(name, input.path());
    report.add("input", name);
    report.add("bitrate_kbps", static_cast<std::int64_t>(info.bitrate));
    report.add("channels", static_cast<std::int64_t>(info.channels));
    report.add("samplerate_hz", static_cast<std::int64_t>(info.samplerate));
}

std::string wrap_failure(const ac3::WrapResult& wrap, const std::string& source, const std::string& output) {
    // The system's reason, where there is one: "No space left on device".
    const std::string reason = wrap.error_number != 0 ? std::string(": ") + std::strerror(wrap.error_number) : "";
    switch (wrap.outcome) {
        case ac3::WrapOutcome::source_unopened: return "cannot open '" + source + "'";
        case ac3::WrapOutcome::output_is_source: return "'" + output + "' is the source itself; nothing written";
        case ac3::WrapOutcome::read_failed:
            return "cannot read '" + source + "'" + reason + "; '" + output + "' is not written";
        case ac3::WrapOutcome::source_changed:
            return "'" + source + "' changed its length while it was copied; '" + output + "' is not written";
        case ac3::WrapOutcome::no_memory: return "out of memory";
        case ac3::WrapOutcome::output_unopened:
        case ac3::WrapOutcome::write_failed:
        case ac3::WrapOutcome::written: break;
    }
    return "cannot write '" + output + "'" + reason;
}

void run_ac3_to_wav(const Arguments& args, Report& report) {
    const std::string source = args.positional[0], output = args.positional[1];
    if (args.has("bitrate") != args.has("channels"))
        throw UsageError{"--bitrate and --channels go together (without both, the source is probed)"};
    AC3_INFO info{};
    if (args.has("bitrate")) {
        const std::int64_t int_max = std::numeric_limits<std::int32_t>::max();
        info.bitrate = static_cast<int>(parse_integer(*args.value("bitrate"), 0, int_max, "bit rate"));
        info.channels = static_cast<int>(parse_integer(*args.value("channels"), 0, 65535, "channel count"));
    }
    const std::string output_file = output_path(output);
    require_safe_output(output_file);
    const SeekableInput input(source, ac3_input(false));
    // Probed here, before OUTPUT is touched: the library would wrap a file
    // without a stream all the same.
    if (!args.has("bitrate")) info = require_stream(source, input.path());
    const ac3::WrapResult wrap = [&] {
        const OutputsOnInterrupt removal({output_file});
        return ac3::add_wave_header(input.path().c_str(), output_file.c_str(), &info);
    }();
    if (wrap.outcome != ac3::WrapOutcome::written) throw OperationFailed{wrap_failure(wrap, source, output)};
    const std::uint8_t* header = wrap.header.data();
    report.add("input", source);
    report.add("output", output);
    report.add("channels", static_cast<std::int64_t>(platform::read_le16(header + 22)));
    report.add("bytes_per_second", static_cast<std::int64_t>(platform::read_le32(header + 28)));
    report.add("data_size_bytes", static_cast<std::int64_t>(platform::read_le32(header + 42)));
}

}  // namespace

Command ac3_info_command() {
    return {"ac3-info", "FILE", "bit rate, channels and sample rate of a raw AC-3 stream",
            "\nThe values are those of the stream's third syncframe, brought into the ranges\n"
            "hosts expect: bit rates outside 192..448 kbit/s read 192 (2 channels) or 384,\n"
            "4 channels read 5, and the LFE channel is not counted.\n",
            {}, 1, 1, run_ac3_info,
            {{"convkit ac3-info film.ac3", "bit rate, channels and sample rate of film.ac3"},
             {"cat film.ac3 | convkit ac3-info -", "the same, read from a pipe"}},
            {{0}, {}, {}}};
}

Command ac3_to_wav_command() {
    return {"ac3-to-wav", "SOURCE OUTPUT [--bitrate KBPS --channels N]",
            "copy a raw AC-3 stream behind a RIFF/WAVE header (0x2000)",
            "\nWithout --bitrate and --channels the header takes them from the source, as\n"
            "ac3-info reports them, and a source without an AC-3 stream is refused.\n"
            "OUTPUT is replaced; it may not name SOURCE itself.\n"
            "Sources too long for the header's 32-bit sizes get 0xFFFFFFFF (\"unknown\") in\n"
            "both.\n\n"
            "  --bitrate KBPS  the header's bit rate in kbit/s, as given (with --channels)\n"
            "  --channels N    the header's channel count, as given (with --bitrate)\n",
            {{"bitrate", true}, {"channels", true}}, 2, 2, run_ac3_to_wav,
            {{"convkit ac3-to-wav film.ac3 film.wav", "film.ac3 in a WAVE file, the header's values probed"},
             {"convkit ac3-to-wav film.ac3 - | ffmpeg -i - -f null -",
              "the WAVE file on standard output, read to its end; the report on stderr"}},
            {{0}, {1}, {}}};
}

}  // namespace cli
