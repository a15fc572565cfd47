// convkit mux
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli.h"
#include "avi/video_check.h"
#include "convkit/convkit.h"
#include "files.h"
#include "interrupts.h"
#include "library_messages.h"
#include "formats/riff/avi_headers.h"
#include "formats/riff/riff_file.h"
#include "mux/combine.h"
#include "mux/graph/avi_splitter.h"
#include "mux/part_file.h"
#include "ogg_streams.h"
#include "ogm_facts.h"
#include "progress.h"
#include "platform/file_identity.h"
#include "platform/safe_output.h"
#include "units.h"

namespace cli {
namespace {

// The AVI's first video stream must hold a codec that one of the two DivX
// decoders plays, the ones the muxer takes out of the AVI's playback graph;
// the export would only answer with a negative code. The count of the
// AVI's other streams, which the mux leaves out.
std::size_t require_muxable_video(const std::string& name, const std::string& path) {
    formats::riff::RiffFile file(path.c_str());
    formats::riff::AviHeaders headers;
    if (!file.is_open() || !formats::riff::read_avi_headers(file, headers))
        throw OperationFailed{"'" + name + "' is not an AVI file"};
    const int video = headers.first_video_stream();
    if (video < 0) throw OperationFailed{"'" + name + "' has no video stream"};
    const std::uint32_t fourcc = headers.streams[static_cast<std::size_t>(video)].compression();
    const std::u16string decoder = mux::graph::video_decoder_name(fourcc);
    if (decoder != u"DivX Decoder Filter" && decoder != u"DivX MPEG-4 DVD Video Decompressor ")
        throw OperationFailed{"the video of '" + name + "' is " +
                              (fourcc == 0 ? std::string("uncompressed") : mux::graph::fourcc_text(fourcc)) +
                              ", which cannot be muxed; muxable are MPEG-4 Part 2 (XVID, DIVX, DX50, FMP4, MP4V…) "
                              "and MS-MPEG-4 v3 (DIV3, MP43…)"};
    if (avi::check_video(avi::default_file_service(), path.c_str()).frames_present == 0)
        throw OperationFailed{"'" + name + "' has no video frames"};
    // The muxer takes out "DivX Decoder Filter" before the other one: a
    // later MPEG-4 Part 2 video's decoder would go, and the first video's
    // output would stay taken.
    if (decoder != u"DivX Decoder Filter")
        for (std::size_t i = static_cast<std::size_t>(video) + 1; i < headers.streams.size(); ++i)
            if (headers.streams[i].is_video() &&
                mux::graph::video_decoder_name(headers.streams[i].compression()) == u"DivX Decoder Filter")
                throw OperationFailed{"the first video of '" + name + "' is MS-MPEG-4 v3 and a later one MPEG-4 Part 2 (" +
                                      mux::graph::fourcc_text(headers.streams[i].compression()) +
                                      "), which the muxer's graph cannot tell apart; remux the AVI with its "
                                      "first video only"};
    return headers.streams.size() - 1;
}

// The Ogg file must hold a Vorbis stream; the codecs of its other streams,
// which the mux leaves out (the library names each on stderr).
std::vector<std::string> require_vorbis(const std::string& name, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    char magic[4] = {};
    const bool ogg = file != nullptr && std::fread(magic, 1, 4, file) == 4 && std::string(magic, 4) == "OggS";
    if (file != nullptr) std::fclose(file);
    if (!ogg) throw OperationFailed{"'" + name + "' is not an Ogg file"};
    const std::vector<std::string> codecs = stream_codecs(path);
    std::vector<std::string> others;
    for (const std::string& codec : codecs)
        if (codec != "vorbis") others.push_back(codec);
    if (!codecs.empty() && others.size() == codecs.size())
        throw OperationFailed{"'" + name + "' holds no Vorbis stream (only " + others.front() +
                              "); only Vorbis streams can be muxed"};
    return others;
}

// The outputs a run may write: OUT, and the two parts of a split.
std::vector<std::string> output_names(const std::string& out, bool split) {
    std::vector<std::string> names = {out};
    if (split)
        for (int part = 0; part < 2; ++part) names.push_back(mux::part_file_name(out.c_str(), part));
    return names;
}

void refuse_inputs_as_outputs(const std::vector<std::string>& outputs, const std::string& avi, const std::string& ogg) {
    for (const std::string& output : outputs) {
        std::error_code error;
        if (std::filesystem::is_directory(output, error)) throw OperationFailed{"'" + output + "' is a folder"};
        // A split writes files of its own and renames them: a device or a
        // pipe among its names would be replaced by a file.
        const auto status = std::filesystem::status(output, error);
        if (outputs.size() > 1 && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
            throw OperationFailed{"'" + output + "' is no regular file; a split writes its parts only as files "
                                  "of their own; nothing written"};
        for (const std::string& input : {avi, ogg})
            if (platform::same_file(output.c_str(), input.c_str()))
                throw OperationFailed{"'" + output + "' is the input '" + input + "' itself; nothing written"};
    }
}

// Why the mux failed. The muxer's own refusals come before the graph is
// built or run, so the library has said nothing; the graph's failures it
// has described on stderr.
std::string failure_text(mux::GraphResult result) {
    switch (result) {
        case mux::kOutputIsInput: return "an output would be one of the inputs";
        case mux::kNameNotConvertible: return "a name is too long for the file system (a part's name is a byte longer than OUT's)";
        case mux::kPartNotWritten: return "a part cannot be written beside its name (is the folder writable?)";
        case mux::kOutputNotAFile: return "a split writes its parts only as regular files of their own";
        case mux::kNoName: return "a name is missing";
        default: break;
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
    const std::string text = result == mux::kGraphAborted ? "the graph gave up before its streams ended"
                                                            : std::string("code ") + code;
    return text + " (the library's messages say why)";
}

void add_facts(Report& report, const std::string& prefix, const std::string& name) {
    // Standard output or a device: reading it back would take another
    // reader's data (a pipe's) or nothing at all.
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error)) {
        report.add(prefix, name);
        report.warn("'" + name + "' is no file, so what it holds is not read back");
        return;
    }
    OgmFacts facts;
    if (!read_ogm_facts(name, facts)) throw OperationFailed{"the output '" + name + "' cannot be read back"};
    report.add(prefix, name);
    report.add(prefix + "_size", facts.bytes);
    report.add(prefix + "_frames", facts.frames);
    report.add(prefix + "_duration", facts.seconds(), 3);
    report.add(prefix + "_duration_time", format_time(facts.seconds(), 3));
    report.add(prefix + "_audio_streams", static_cast<std::int64_t>(facts.audio.size()));
}

void run_mux(const Arguments& args, Report& report) {
    const std::string avi_name = args.positional[0], ogg_name = args.positional[1], out = args.positional[2];
    const auto split_at = args.value("split-at");
    std::int64_t split_ms = 0;
    if (split_at) {
        const double seconds = parse_time(*split_at);
        split_ms = static_cast<std::int64_t>(std::llround(seconds * 1000));
        if (split_ms <= 0 || split_ms > INT32_MAX)
            throw UsageError{"split time '" + *split_at + "' must lie after 0 and at most " +
                             format_time(INT32_MAX / 1000.0, 3)};
    }
    if (split_at && is_standard_output(out))
        throw UsageError{"a split writes two files named after OUT, which cannot be standard output then"};
    const SeekableInput avi(avi_name), ogg(ogg_name);
    const std::size_t avi_left_out = require_muxable_video(avi_name, avi.path());
    const std::vector<std::string> left_out = require_vorbis(ogg_name, ogg.path());
    const std::vector<std::string> outputs = output_names(out, split_at.has_value());
    refuse_inputs_as_outputs(outputs, avi.path(), ogg.path());

    std::string avi_path = avi.path(), ogg_path = ogg.path(), out_path = out;
    int result = 0;
    {
        // The AVI's other streams stay behind, so a mux may end short of 100 %.
        Progress progress("muxing", report.quiet(), size_or_zero(avi_path) + size_or_zero(ogg_path), [&] {
            std::int64_t written = 0;
            // A split's part grows under the name the engine writes the
            // part's own file under.
            for (const std::string& name : outputs) {
                const std::string pending = platform::pending_output_name(name.c_str());
                written += size_or_zero(name) + size_or_zero(pending) +
                           size_or_zero(platform::pending_output_name(pending.c_str()));
            }
            return written;
        });
        // A split's parts take their names together at the end; one may
        // have just taken it when the other has not.
        const OutputsOnInterrupt removal(outputs, std::vector<std::string>(outputs.begin() + 1, outputs.end()));
        const LibraryMessages messages(report);
        result = combine_avi_ogg(avi_path.data(), ogg_path.data(), out_path.data(), static_cast<long>(split_ms));
    }
    if (mux::failed(result))
        throw OperationFailed{"the mux failed: " + failure_text(result)};
    if (avi_left_out > 0)
        report.warn("the AVI's " + std::to_string(avi_left_out) + " stream" + (avi_left_out == 1 ? "" : "s") +
                    " beside its video " + (avi_left_out == 1 ? "is" : "are") + " left out");
    if (!left_out.empty()) {
        std::string names;
        for (const std::string& codec : left_out) names += (names.empty() ? "" : ", ") + codec;
        report.warn("only the Ogg file's Vorbis streams are muxed; left out: " + names);
    }
    report.add("input", avi_name);
    report.add("ogg", ogg_name);
    if (split_at) report.add("split_at", format_time(static_cast<double>(split_ms) / 1000, 3));
    report.add_flag("split", result == 1);
    if (!left_out.empty()) report.add_list("left_out", left_out);
    if (result != 1) {
        add_facts(report, "output", out);
        return;
    }
    add_facts(report, "first", outputs[1]);
    add_facts(report, "second", outputs[2]);
}

}  // namespace

Command mux_command() {
    return {"mux", "AVI OGG OUT [--split-at TIME]",
            "mux an AVI's video and an Ogg file's Vorbis streams into an Ogg media file",
            "\nOUT gets the AVI's video packets as they are stored (MPEG-4 Part 2 such as\n"
            "XviD and DivX, or MS-MPEG-4 v3) and every Vorbis stream of OGG, each decoding\n"
            "to the input's samples. The AVI's other streams (an MP3 track) are left out,\n"
            "and so are OGG's streams of other codecs (Theora, Opus, FLAC), named under left_out.\n\n"
            "  --split-at TIME  write two parts instead, split at the last key frame at or\n"
            "                   before TIME (seconds, m:ss or h:mm:ss.sss) and at the same\n"
            "                   instant, to the sample, in the audio: OUT's name with 0\n"
            "                   and 1 before its extension (film.ogm: film0.ogm, film1.ogm).\n"
            "                   A time at or past the end writes OUT whole.\n\n"
            "A file of an output's name is replaced; a failed mux leaves it as it was.\n",
            {{"split-at", true}}, 3, 3, run_mux,
            {{"convkit mux film.avi film.ogg film.ogm", "the film's video and audio in one Ogg media file"},
             {"convkit mux film.avi film.ogg film.ogm --split-at 45:00",
              "two parts, film0.ogm and film1.ogm, split near 45 minutes"}},
            {{0, 1}, {2}, {}}};
}

}  // namespace cli
