// convkit ogg-cut
#include <cmath>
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

const OptionEntry kAt{"at", ValueKind::integer, {{"SAMPLES", "the cut point as a position in sample frames"}}};
const OptionEntry kAtTime{"at-time", ValueKind::time,
                          {{"TIME", "the cut point as seconds (83.5) or h:mm:ss.sss, rounded to the nearest "
                                    "sample at the stream's rate"}}};

// The cut point: a sample position, or a time that the stream's rate makes one.
struct OggCutOptions {
    std::optional<std::int64_t> at;
    std::optional<double> at_time;
    std::string at_time_given;  // as written, for the messages about it
};

OggCutOptions ogg_cut_options(const Arguments& args) {
    if (args.has(kAt) == args.has(kAtTime)) throw UsageError{"give the cut point with either --at or --at-time"};
    return {args.integer(kAt, 1, 0x7fffffff, "sample count"), args.time(kAtTime), args.value(kAtTime).value_or("")};
}

// The rate of the file's first stream when it is Vorbis, as the cut reads
// it; none otherwise, and the cut itself then says what the file is.
std::optional<std::int64_t> vorbis_rate(const std::string& path) {
    convkit_context* ctx = convkit_context_new();  // without a sink: the cut tells what went wrong
    convkit_media* media = nullptr;
    std::optional<std::int64_t> rate;
    convkit_stream_facts first{};
    if (ctx != nullptr && convkit_media_read(ctx, path.c_str(), &media) == CONVKIT_OK &&
        convkit_media_stream(media, 0, &first) == CONVKIT_OK && std::string(first.codec) == "vorbis" &&
        first.has_samplerate && first.samplerate_hz > 0)
        rate = first.samplerate_hz;
    convkit_media_free(media);
    convkit_context_free(ctx);
    return rate;
}

// The sample that --at-time names at the stream's rate, rounded to the
// nearest (0.35 s at 44100 Hz is 15435); none when the file is no Vorbis.
std::optional<std::int64_t> time_to_sample(const OggCutOptions& options, const std::string& path) {
    const std::optional<std::int64_t> rate = vorbis_rate(path);
    if (!rate) return std::nullopt;
    const double samples = std::round(*options.at_time * static_cast<double>(*rate));
    if (samples < 1)
        throw UsageError{compose("cut time '{}' comes before sample 1, where a cut starts at the earliest",
                                 options.at_time_given)};
    if (samples > 0x7fffffff)
        throw UsageError{
            compose("cut time '{}' is outside what a 32-bit sample position can hold", options.at_time_given)};
    return static_cast<std::int64_t>(samples);
}

// An output's size; null for standard output or a device, which are not
// read back (a pipe's size says nothing of what went through it).
void add_output_size(Report& report, const std::string& key, std::int64_t size) {
    if (size >= 0) report.add(key, size);
    else report.add_null(key);
}

// The library refuses outputs it cannot write whole first, and a failed or
// cancelled cut leaves files of the outputs' names as they were, a cut
// point at or past the end among the failures.
void run_ogg_cut(const Arguments& args, Report& report) {
    // The whole command line is read before any input is opened or copied.
    const OggCutOptions options = ogg_cut_options(args);
    const SeekableInput seekable(args.positional[0], ogg_input());
    const std::string input = seekable.path(), first = output_path(args.positional[1]),
                      second = output_path(args.positional[2]);
    std::optional<std::int64_t> cut_point = options.at;
    if (options.at_time) cut_point = time_to_sample(options, input);
    LibraryContext library(report);
    library.name(input, args.positional[0]);
    library.name(first, args.positional[1]);
    library.name(second, args.positional[2]);
    convkit_cut* cut = nullptr;
    library.run("cutting", [&](convkit_context* ctx) {
        // Without a rate (no Vorbis file), the cut at the time refuses the file in its words.
        return cut_point ? convkit_ogg_cut(ctx, input.c_str(), first.c_str(), second.c_str(), *cut_point, &cut)
                         : convkit_ogg_cut_at_time(ctx, input.c_str(), first.c_str(), second.c_str(),
                                                   *options.at_time, &cut);
    });
    const Handle<convkit_cut, convkit_cut_free> owned_cut(cut);
    // The library cuts the first logical stream; others beside it (the
    // video of a film) are in neither half.
    std::vector<std::string> left_out;
    for (std::size_t at = 0; at < convkit_cut_left_out_count(cut); ++at) left_out.push_back(convkit_cut_left_out(cut, at));
    if (!left_out.empty()) {
        std::string names;
        for (const std::string& codec : left_out) names += (names.empty() ? "" : ", ") + codec;
        library.warn(compose("only the first stream was cut; left out: {}", names));
    }
    report.add("input", args.positional[0]);
    report.add("samplerate_hz", convkit_cut_samplerate(cut));
    report.add("cut_point_samples", convkit_cut_point(cut));
    add_time(report, "cut", static_cast<double>(convkit_cut_point(cut)) / static_cast<double>(convkit_cut_samplerate(cut)));
    report.add("first", args.positional[1]);
    add_output_size(report, "first_size_bytes", convkit_cut_first_size(cut));
    report.add("second", args.positional[2]);
    add_output_size(report, "second_size_bytes", convkit_cut_second_size(cut));
    report.add_list("left_out_streams", left_out);
}

}  // namespace

Command ogg_cut_command() {
    return {"ogg-cut", "INPUT FIRST SECOND (--at SAMPLES | --at-time TIME)",
            "cut an Ogg Vorbis file in two at a sample position",
            {{"FIRST gets the audio before the cut point, SECOND the audio from it on; "
              "both begin with the input's headers and decode sample-exact."},
             {&kAt, &kAtTime},
             {"Both count as the stream's own positions do: from the start of a file "
              "encoded from the beginning, from the broadcast's start in a recording "
              "begun in the middle of one. A cut starts at sample 1 at the earliest."},
             {"A failed cut leaves files named FIRST and SECOND as they were; a cut point at "
              "or past the end is a failure too. Only the first logical stream is cut, and "
              "it must be Vorbis; others beside it are named under left_out_streams."}},
            {&kAt, &kAtTime}, 3, 3, run_ogg_cut,
            {{"convkit ogg-cut concert.ogg part1.ogg part2.ogg --at-time 45:10.250",
              "cut at 45 minutes 10.25 seconds"},
             {"convkit ogg-cut concert.ogg part1.ogg part2.ogg --at 441000",
              "cut after the first 441000 samples (10 s at 44.1 kHz)"}},
            {{0}, {1, 2}, {}}};
}

}  // namespace cli
