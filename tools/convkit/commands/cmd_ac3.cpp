// convkit ac3-info, convkit ac3-to-wav
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "cli.h"
#include "convkit/convkit_api.h"
#include "files.h"
#include "library_context.h"
#include "units.h"

namespace cli {
namespace {

// Defines two AC-3 commands, one reporting a stream's figures and one copying the stream behind a
// WAVE header. Both run the same path: open the source as a SeekableInput, tell the LibraryContext
// which user-written name stands for which path, make the library call, take its result into a
// Handle, then copy the result's getters into the report. The names are registered before the
// call, and the Handle must outlive the last getter. The option entries are shared by address
// between the argument lookups, the help text and the Command.
const OptionEntry kBitrate{"bitrate", ValueKind::integer,
                           {{"KBPS", "the header's bit rate in kbit/s, as given (with --channels)"}}};
const OptionEntry kChannels{"channels", ValueKind::integer,
                            {{"N", "the header's channel count, as given (with --bitrate)"}}};

// The header's values as given; -1 for both: probed from the source.
struct Ac3ToWavOptions {
    // -1 lies below the lowest value the options accept, so a given 0 stays distinct from a value
    // that was not given.
    int bitrate_kbps = -1;
    int channels = -1;
};

// Compares presence only: --bitrate 448 alone is true against false and ends in a UsageError,
// while --bitrate 448 --channels 6 yields {448, 6}. The result therefore holds two given values or
// two -1, not a mix.
Ac3ToWavOptions ac3_to_wav_options(const Arguments& args) {
    if (args.has(kBitrate) != args.has(kChannels))
        throw UsageError{"--bitrate and --channels go together (without both, the source is probed)"};
    Ac3ToWavOptions options;
    if (args.has(kBitrate)) {
        // The upper bound is the 32-bit maximum, so the cast to int loses nothing.
        options.bitrate_kbps =
            static_cast<int>(*args.integer(kBitrate, 0, std::numeric_limits<std::int32_t>::max(), "bit rate"));
        // Dereferenced without a test of its own, since the check at the top proved that
        // --channels is present whenever --bitrate is. 65535 is the most a WAVE header's 16-bit
        // channel field can hold.
        options.channels = static_cast<int>(*args.integer(kChannels, 0, 65535, "channel count"));
    }
    return options;
}

void run_ac3_info(const Arguments& args, Report& report) {
    const std::string name = args.positional[0];
    const SeekableInput input(name, ac3_input(true));
    LibraryContext library(report);
    library.name(input.path(), name);
    convkit_ac3* ac3 = nullptr;
    // No status is checked here, so the lines below count on run() not returning after a failed
    // call.
    library.run(nullptr, [&](convkit_context* ctx) { return convkit_ac3_read(ctx, input.path().c_str(), &ac3); });
    const Handle<convkit_ac3, convkit_ac3_free> owned_ac3(ac3);
    report.add("input", name);
    report.add("bitrate_kbps", static_cast<std::int64_t>(convkit_ac3_bitrate_kbps(ac3)));
    report.add("channels", static_cast<std::int64_t>(convkit_ac3_channels(ac3)));
    report.add("samplerate_hz", static_cast<std::int64_t>(convkit_ac3_samplerate_hz(ac3)));
}

// The library refuses an output it cannot write whole first, probes the
// source before OUTPUT is touched, and leaves OUTPUT as it was when the
// wrap fails or an interrupt cancels it.
void run_ac3_to_wav(const Arguments& args, Report& report) {
    const std::string source = args.positional[0], output = args.positional[1];
    // Parsed before the source is opened, so a usage error costs no reading of a pipe.
    const Ac3ToWavOptions options = ac3_to_wav_options(args);
    const std::string output_file = output_path(output);
    const SeekableInput input(source, ac3_input(false));
    LibraryContext library(report);
    library.name(input.path(), source);
    library.name(output_file, output);
    convkit_wav* wav = nullptr;
    library.run("wrapping", [&](convkit_context* ctx) {
        return convkit_ac3_to_wav(ctx, input.path().c_str(), output_file.c_str(), options.bitrate_kbps,
                                  options.channels, &wav);
    });
    const Handle<convkit_wav, convkit_wav_free> owned_wav(wav);
    report.add("input", source);
    report.add("output", output);
    // Taken from the finished header and not from the options, which are still -1 when the source
    // was probed.
    report.add("channels", convkit_wav_channels(wav));
    report.add("bytes_per_second", convkit_wav_bytes_per_second(wav));
    report.add("data_size_bytes", convkit_wav_data_size(wav));
}

}  // namespace

// run_ac3_info reads positional[0] unchecked and relies on the argument limits 1, 1. The {0} in
// the last braces is FILE's index among the positional arguments.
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

// Here the last braces name SOURCE as index 0 and OUTPUT as index 1; they must follow any change
// in the argument order.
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
