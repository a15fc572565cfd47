// convkit ac3-info, convkit ac3-to-wav
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "ac3/add_wave_header.h"
#include "ac3/stream_check.h"
#include "cli.h"
#include "message.h"
#include "convkit/convkit.h"
#include "files.h"
#include "interrupts.h"
#include "units.h"

namespace cli {
namespace {

const OptionEntry kBitrate{"bitrate", ValueKind::integer,
                           {{"KBPS", "the header's bit rate in kbit/s, as given (with --channels)"}}};
const OptionEntry kChannels{"channels", ValueKind::integer,
                            {{"N", "the header's channel count, as given (with --bitrate)"}}};

// The header's values as given; none: probed from the source.
struct Ac3ToWavOptions {
    std::optional<AC3_INFO> header;
};

Ac3ToWavOptions ac3_to_wav_options(const Arguments& args) {
    if (args.has(kBitrate) != args.has(kChannels))
        throw UsageError{"--bitrate and --channels go together (without both, the source is probed)"};
    Ac3ToWavOptions options;
    if (args.has(kBitrate)) {
        AC3_INFO info{};
        info.bitrate = static_cast<int>(*args.integer(kBitrate, 0, std::numeric_limits<std::int32_t>::max(), "bit rate"));
        info.channels = static_cast<int>(*args.integer(kChannels, 0, 65535, "channel count"));
        options.header = info;
    }
    return options;
}

// The stream's facts as GetAc3Info gives them; throws when the file holds
// no AC-3 stream, saying what it holds instead where that can be told.
AC3_INFO require_stream(const std::string& name, const std::string& path) {
    const ac3::StreamCheck check = ac3::check_stream(path.c_str());
    switch (check.kind) {
        case ac3::StreamKind::ac3: return check.info;
        case ac3::StreamKind::enhanced_ac3:
            throw OperationFailed{compose("'{}' holds an E-AC-3 stream, which this tool does not read", name)};
        case ac3::StreamKind::unopened:
            throw OperationFailed{compose("cannot open '{}'", name)};
        case ac3::StreamKind::none: break;
    }
    throw OperationFailed{compose("no AC-3 stream found in '{}'", name)};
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

void run_ac3_to_wav(const Arguments& args, Report& report) {
    const std::string source = args.positional[0], output = args.positional[1];
    const Ac3ToWavOptions options = ac3_to_wav_options(args);
    AC3_INFO info = options.header.value_or(AC3_INFO{});
    const std::string output_file = output_path(output);
    require_safe_output(output_file);
    const SeekableInput input(source, ac3_input(false));
    // Probed here, before OUTPUT is touched: the library would wrap a file
    // without a stream all the same.
    if (!options.header) info = require_stream(source, input.path());
    const ac3::WrapResult wrap = [&] {
        const OutputsOnInterrupt removal({output_file});
        return ac3::add_wave_header(input.path().c_str(), output_file.c_str(), &info);
    }();
    if (wrap.outcome != ac3::WrapOutcome::written) throw OperationFailed{ac3::wrap_failure(wrap, source, output)};
    const ac3::WaveFigures figures = ac3::wave_figures(wrap.header);
    report.add("input", source);
    report.add("output", output);
    report.add("channels", figures.channels);
    report.add("bytes_per_second", figures.bytes_per_second);
    report.add("data_size_bytes", figures.data_size_bytes);
}

}  // namespace

Command ac3_info_command() {
    return {"ac3-info", "FILE", "bit rate, channels and sample rate of a raw AC-3 stream",
            {{"The values are those of the stream's third syncframe, brought into the ranges "
              "hosts expect: bit rates outside 192..448 kbit/s read 192 (2 channels) or 384, "
              "4 channels read 5, and the LFE channel is not counted."}},
            {}, 1, 1, run_ac3_info,
            {{"convkit ac3-info film.ac3", "bit rate, channels and sample rate of film.ac3"},
             {"cat film.ac3 | convkit ac3-info -", "the same, read from a pipe"}},
            {{0}, {}, {}}};
}

Command ac3_to_wav_command() {
    return {"ac3-to-wav", "SOURCE OUTPUT [--bitrate KBPS --channels N]",
            "copy a raw AC-3 stream behind a RIFF/WAVE header (0x2000)",
            {{"Without --bitrate and --channels the header takes them from the source, as "
              "ac3-info reports them, and a source without an AC-3 stream is refused. "
              "OUTPUT is replaced; it may not name SOURCE itself. "
              "Sources too long for the header's 32-bit sizes get 0xFFFFFFFF (\"unknown\") in "
              "both."},
             {&kBitrate, &kChannels}},
            {&kBitrate, &kChannels}, 2, 2, run_ac3_to_wav,
            {{"convkit ac3-to-wav film.ac3 film.wav", "film.ac3 in a WAVE file, the header's values probed"},
             {"convkit ac3-to-wav film.ac3 - | ffmpeg -i - -f null -",
              "the WAVE file on standard output, read to its end; the report on stderr"}},
            {{0}, {1}, {}}};
}

}  // namespace cli
