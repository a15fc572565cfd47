// convkit ogg-cut
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli.h"
#include "message.h"
#include "convkit/convkit.h"
#include "formats/ogg/page_fields.h"
#include "formats/ogg/stream_codec.h"
#include "platform/byte_order.h"
#include "files.h"
#include "interrupts.h"
#include "library_messages.h"
#include "ogg/cut_ogg_file.h"
#include "ogg/ogg_function_table.h"
#include "info/ogg_streams.h"
#include "platform/owned_file.h"
#include "progress.h"
#include "platform/safe_output.h"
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

// The sampling rate from the Vorbis identification header, which is the
// first packet on the file's first page: "OggS" page header, segment
// table, then 0x01 "vorbis", version (4 bytes), channels (1), rate (4, LE).
// A file that begins with another codec's stream (the Theora of a film) is
// refused naming it: the cut takes the first stream, and only Vorbis.
long read_vorbis_rate(const std::string& name, const std::string& path) {
    unsigned char head[formats::ogg::kPageHeaderBytes + 255 + 16];
    std::size_t got = 0;
    {
        const platform::OwnedFile file = platform::open_file(path.c_str(), "rb");
        if (file == nullptr) throw OperationFailed{compose("cannot open '{}': {}", name, std::strerror(errno))};
        got = std::fread(head, 1, sizeof head, file.get());
    }
    const auto fail = [&]() -> long { throw OperationFailed{compose("'{}' is not an Ogg Vorbis file", name)}; };
    if (got < formats::ogg::kPageHeaderBytes || !formats::ogg::has_capture_pattern(head)) return fail();
    const std::size_t packet = formats::ogg::header_length(head);
    if (got <= packet) return fail();
    const formats::ogg::StreamCodec codec = formats::ogg::stream_codec(head + packet, got - packet);
    if (std::string(codec.id) != "vorbis" && std::string(codec.id) != "unknown")
        throw OperationFailed{compose(
            "the first stream of '{}' is {}; ogg-cut takes files whose first stream is Vorbis", name, codec.name)};
    if (got < packet + 16 || std::string(codec.id) != "vorbis") return fail();
    const long value = static_cast<long>(platform::read_le32(head + packet + 12));
    if (value <= 0) return fail();
    return value;
}

// Bytes written so far to an output of this process: each is written under
// a temporary name until it is complete.
std::int64_t output_size_so_far(const std::string& name) {
    return size_or_zero(platform::pending_output_name(name.c_str()));
}

// An output's size; null for standard output or a device, which are not
// read back (a pipe's size says nothing of what went through it).
void add_output_size(Report& report, const std::string& key, const std::string& name) {
    std::error_code error;
    if (std::filesystem::is_regular_file(name, error)) report.add(key, size_or_zero(name));
    else report.add_null(key);
}

// Why a cut failed, from the library's message on which file it was and
// errno (`error`) on why; "" when the messages name no file.
std::string cut_failure(const Report& report, const Arguments& args, int error) {
    for (const std::string& message : report.library_messages()) {
        if (message.find("first output") != std::string::npos) return cannot_write(args.positional[1], error);
        if (message.find("second output") != std::string::npos) return cannot_write(args.positional[2], error);
        if (message.find("input") != std::string::npos)
            return error != 0 ? compose("cannot read '{}': {}", args.positional[0], std::strerror(error))
                              : compose("cannot read '{}'", args.positional[0]);
    }
    return "";
}

void run_ogg_cut(const Arguments& args, Report& report) {
    // The whole command line is read before any input is opened or copied.
    const OggCutOptions options = ogg_cut_options(args);
    std::int64_t cut_point = options.at.value_or(0);
    const SeekableInput seekable(args.positional[0], ogg_input());
    std::string input = seekable.path(), first = output_path(args.positional[1]),
                second = output_path(args.positional[2]);
    require_safe_output(first);
    require_safe_output(second);
    OggLibraryHandles handles{};
    if (Kel_Init_Ogg_dll(&handles) != 0)
        throw OperationFailed{"cannot load libogg, libvorbis and libvorbisenc"};
    long rate = 0;
    try {
        rate = read_vorbis_rate(args.positional[0], input);
        if (options.at_time) {
            // Rounded to the nearest sample: 0.35 s at 44100 Hz is 15435.
            const double samples = std::round(*options.at_time * static_cast<double>(rate));
            if (samples < 1)
                throw UsageError{compose("cut time '{}' comes before sample 1, where a cut starts at the earliest",
                                         options.at_time_given)};
            if (samples > 0x7fffffff)
                throw UsageError{
                    compose("cut time '{}' is outside what a 32-bit sample position can hold", options.at_time_given)};
            cut_point = static_cast<std::int64_t>(samples);
        }
    } catch (...) {
        Kel_Close_Ogg_dll(&handles);
        throw;
    }
    // The library cuts the first logical stream; others beside it (the
    // video of a film) are in neither half.
    const std::vector<std::string> left_out = info::streams_beside_first(input);
    for (std::size_t word : {1, 2}) {
        std::error_code error;
        if (std::filesystem::is_directory(args.positional[word], error)) {
            Kel_Close_Ogg_dll(&handles);
            throw OperationFailed{cannot_write(args.positional[word], EISDIR)};
        }
    }
    ogg::CutOutcome outcome;
    int error = 0;
    {
        Progress progress("cutting", report.quiet(), size_or_zero(input),
                          [&] { return output_size_so_far(first) + output_size_so_far(second); });
        const OutputsOnInterrupt removal({first, second});
        LibraryMessages messages(report);
        // A cut point at or past the end is a failure of the tool's, which
        // leaves files of the outputs' names as they were.
        errno = 0;
        outcome = ogg::cut_file_outcome(ogg::ogg_function_table(), input.c_str(), first.c_str(), second.c_str(),
                                        static_cast<long>(cut_point), ogg::PastTheEnd::keep_nothing);
        error = errno;
    }
    Kel_Close_Ogg_dll(&handles);
    if (outcome == ogg::CutOutcome::nothing_past_the_end)
        throw OperationFailed{compose(
            "the cut point {} is at or past the stream's end, so the second half would be empty; nothing written",
            cut_point)};
    if (outcome != ogg::CutOutcome::cut) {
        const std::string why = cut_failure(report, args, error);
        throw OperationFailed{why.empty() ? std::string("the cut failed (the library's messages say why)")
                                          : compose("the cut failed: {}", why)};
    }
    if (!left_out.empty()) {
        std::string names;
        for (const std::string& codec : left_out) names += (names.empty() ? "" : ", ") + codec;
        report.warn(compose("only the first stream was cut; left out: {}", names));
    }
    report.add("input", args.positional[0]);
    report.add("samplerate_hz", static_cast<std::int64_t>(rate));
    report.add("cut_point_samples", cut_point);
    add_time(report, "cut", static_cast<double>(cut_point) / rate);
    report.add("first", args.positional[1]);
    add_output_size(report, "first_size_bytes", first);
    report.add("second", args.positional[2]);
    add_output_size(report, "second_size_bytes", second);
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
