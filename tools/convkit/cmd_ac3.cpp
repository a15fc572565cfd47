// convkit ac3-info, convkit ac3-to-wav
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "ac3/add_wave_header.h"
#include "cli.h"
#include "convkit/convkit.h"
#include "files.h"
#include "platform/byte_order.h"
#include "units.h"

namespace cli {
namespace {

// The probe runs first and the readability check only after it has failed, so "no AC-3 stream" is
// the message just for a file that passes that check. Nothing is added to the report until the
// probe has answered 1, which keeps the zeroed info out of it.
void run_ac3_info(const Arguments& args, Report& report) {
    std::string name = args.positional[0];
    AC3_INFO info{};
    if (GetAc3Info(name.data(), &info) != 1) {
        require_readable(name);
        throw OperationFailed{"no AC-3 stream found in '" + name + "'"};
    }
    report.add("file", name);
    report.add("bitrate_kbps", static_cast<std::int64_t>(info.bitrate));
    report.add("channels", static_cast<std::int64_t>(info.channels));
    report.add("samplerate_hz", static_cast<std::int64_t>(info.samplerate));
}

void run_ac3_to_wav(const Arguments& args, Report& report) {
    std::string source = args.positional[0], output = args.positional[1];
    // Both or neither: the two calls must agree, which lets the code below test only one option
    // and then read both values.
    if (args.has("bitrate") != args.has("channels"))
        throw UsageError{"--bitrate and --channels go together (without both, the source is probed)"};
    require_readable(source);
    AC3_INFO info{};
    // Stays null when the options are absent, which tells add_wave_header to probe the source;
    // otherwise it points at info, which outlives the call.
    AC3_INFO* given = nullptr;
    if (args.has("bitrate")) {
        // The upper bound of the parse keeps the cast to int below from losing digits.
        const std::int64_t int_max = std::numeric_limits<std::int32_t>::max();
        info.bitrate = static_cast<int>(parse_integer(*args.value("bitrate"), 0, int_max, "bit rate"));
        // The channel count has 16 bits in the header, hence 65535 at most.
        info.channels = static_cast<int>(parse_integer(*args.value("channels"), 0, 65535, "channel count"));
        given = &info;
    }
    std::error_code error;
    // Must come before the header is written, since OUTPUT is replaced. It compares the files, not
    // the spelling, so "./a.ac3" and "a.ac3" count as one. With the error_code overload an OUTPUT
    // that does not exist yet gives false instead of an exception, and the run goes on.
    if (std::filesystem::equivalent(source, output, error))
        throw OperationFailed{"'" + output + "' is the source itself; nothing written"};
    const auto written = ac3::add_wave_header(source.c_str(), output.c_str(), given);
    if (!written) throw OperationFailed{"cannot write '" + output + "'"};
    const std::uint8_t* header = written->data();
    report.add("source", source);
    report.add("output", output);
    // Offsets into the returned header: the fmt body starts at 20 (12 bytes of RIFF/WAVE, 8 of
    // chunk head), so the channels are at 20 + 2 and the bytes per second at 20 + 8. That body is
    // 18 bytes long, so the data chunk starts at 38 and its size follows the four-letter name, at
    // 42.
    report.add("channels", static_cast<std::int64_t>(platform::read_le16(header + 22)));
    report.add("bytes_per_second", static_cast<std::int64_t>(platform::read_le32(header + 28)));
    report.add("data_size", static_cast<std::int64_t>(platform::read_le32(header + 42)));
}

}  // namespace

Command ac3_info_command() {
    return {"ac3-info", "FILE", "bit rate, channels and sample rate of a raw AC-3 stream",
            "\nThe values are those of the stream's third syncframe, brought into the ranges\n"
            "hosts expect: bit rates outside 192..448 kbit/s read 192 (2 channels) or 384,\n"
            "4 channels read 5, and the LFE channel is not counted.\n",
            {}, 1, 1, run_ac3_info};
}

Command ac3_to_wav_command() {
    return {"ac3-to-wav", "SOURCE OUTPUT [--bitrate KBPS --channels N]",
            "copy a raw AC-3 stream behind a RIFF/WAVE header (format 0x2000)",
            "\nWithout --bitrate and --channels the header takes them from the source, as\n"
            "ac3-info reports them. OUTPUT is replaced; it may not name SOURCE itself.\n"
            "Sources too long for the header's 32-bit sizes get 0xFFFFFFFF (\"unknown\") in both.\n\n"
            "  --bitrate KBPS  the header's bit rate in kbit/s, as given (with --channels)\n"
            "  --channels N    the header's channel count, as given (with --bitrate)\n",
            {{"bitrate", true}, {"channels", true}}, 2, 2, run_ac3_to_wav};
}

}  // namespace cli
