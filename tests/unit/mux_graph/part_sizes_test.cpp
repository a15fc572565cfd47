// The sizes a split is planned with against the files written: the video's
// pages exactly, every part's bytes bounded from above, and not by much.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "mux/input/merged_sources.h"
#include "mux/parts/part_sizes.h"
#include "mux/parts/write_part.h"
#include "sized_video.h"
#include "support/ac3_fixtures.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/ogg_table.h"
#include "support/temp_dir.h"

namespace {

using testing_support::installed_ogg_table;

constexpr std::uint32_t kVideoSerial = 0x4f474d00;

// Bytes of the video stream's pages after its two header pages.
std::uint64_t video_data_bytes(const testing_support::Bytes& file) {
    std::uint64_t bytes = 0;
    int pages = 0;
    for (std::size_t at = 0; at + 27 <= file.size();) {
        const unsigned char* header = file.data() + at;
        std::size_t length = 27 + header[26];
        for (int i = 0; i < header[26]; ++i) length += header[27 + i];
        if (static_cast<std::uint32_t>(header[14] | header[15] << 8 | header[16] << 16 | header[17] << 24) ==
                kVideoSerial &&
            ++pages > 2)
            bytes += length;
        at += length;
    }
    return bytes;
}

// The plan of the part from point `from` to point `to` against the file
// written of it: its video pages exactly, its bytes bounded from above
// and by no more than `slack` over.
void expect_planned(mux::graph::PartSizes& sizes, std::size_t from, std::size_t to, const std::string& file,
                    std::uint64_t slack) {
    const auto written = testing_support::read_file(file);
    const std::string where = "part from point " + std::to_string(from) + " to " + std::to_string(to);
    EXPECT_EQ(sizes.video_bytes(from, to), video_data_bytes(written)) << where;
    const std::uint64_t bound = sizes.part_bytes(from, to);
    EXPECT_GE(bound, written.size()) << where;
    EXPECT_LE(bound, written.size() + slack) << where;
}

struct Case {
    const char* name;
    std::string pattern;
    long audio_frames;  // at 44.1 kHz
};

class PartSizesTest : public ::testing::TestWithParam<Case> {};

TEST_P(PartSizesTest, BoundEveryPartFromAboveAndCountTheVideoExactly) {
    testing_support::TempDir dir;
    const std::string ogg = dir.file("in.ogg"), out = dir.file("part.ogm");
    testing_support::VorbisParams params;
    params.frames = GetParam().audio_frames;
    const auto audio = testing_support::encode_vorbis(params);
    testing_support::write_file(ogg, audio.bytes);
    SizedVideo video(GetParam().pattern);
    mux::graph::PartSizes sizes;
    ASSERT_TRUE(sizes.build(installed_ogg_table(), video, ogg.c_str())) << sizes.error();
    const auto& points = sizes.points();
    ASSERT_GE(points.size(), 2u);

    for (std::size_t from = 0; from + 1 < points.size(); ++from)
        for (std::size_t to = from + 1; to < points.size(); ++to) {
            mux::graph::PartRange range = mux::graph::whole_range(1);
            range.first_frame = points[from];
            range.audio_begin[0] = mux::graph::frame_start_sample(video.format(), points[from], 44100);
            if (to + 1 < points.size()) {
                range.end_frame = points[to];
                range.audio_end[0] = mux::graph::frame_start_sample(video.format(), points[to], 44100);
            }
            std::FILE* file = std::fopen(out.c_str(), "wb");
            mux::graph::PartReport report;
            ASSERT_TRUE(mux::graph::write_part(installed_ogg_table(), video, ogg.c_str(), range, file, report))
                << report.error;
            std::fclose(file);
            // The audio's bound is coarse by about a page at either end.
            expect_planned(sizes, from, to, out, 3 * 4096 + 1024);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, PartSizesTest,
    ::testing::Values(Case{"GopsOfTen", "K.........K.........K.........K.........K.........", 5 * 44100},
                      Case{"DroppedFramesAndALeadIn", "..-.K....--...K-........K.........K---......-", 5 * 44100},
                      Case{"AFrameOfManyPages", "K....B.........K....B....K.........", 4 * 44100},
                      Case{"AudioPastTheVideo", "K....K....K....", 4 * 44100},
                      Case{"AudioEndingFirst", "K.........K.........K.........K.........", 44100 / 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Every part written to one file, the caller's.
class OneFile final : public mux::graph::PartOutputs {
public:
    explicit OneFile(std::FILE* out) : out_(out) {}
    std::FILE* open(std::size_t, std::string&) override { return out_; }
    bool close(std::size_t, std::string&) override { return true; }

private:
    std::FILE* out_;
};

struct SourcesCase {
    const char* name;
    bool ogg;                          // the film's Ogg file first
    std::vector<std::string> audio;    // "ogg": another Vorbis file, "ac3": a raw AC-3 file
    std::int64_t delay_ms = 0;         // of every audio stream, as a sync gives it
};

void PrintTo(const SourcesCase& sources, std::ostream* out) { *out << sources.name; }

class PartSizesOfSources : public ::testing::TestWithParam<SourcesCase> {};

// An AC-3 file and a second Ogg file count as the film's Ogg file does:
// their packets (an AC-3 frame with its flag byte), headers and pages. Both
// end before the video, so the later parts hold none of them. A delayed
// stream's part holds its samples that much earlier (later, cut at the start).
TEST_P(PartSizesOfSources, BoundEveryPartOfEverySource) {
    testing_support::TempDir dir;
    const std::string out = dir.file("part.ogm");
    testing_support::VorbisParams film;
    film.frames = 5 * 44100;
    const std::string ogg = GetParam().ogg ? dir.file("film.ogg") : "";
    if (GetParam().ogg) testing_support::write_file(ogg, testing_support::encode_vorbis(film).bytes);
    std::vector<std::string> files;
    for (const std::string& kind : GetParam().audio) {
        files.push_back(dir.file("audio" + std::to_string(files.size()) + "." + kind));
        if (kind == "ogg") {
            testing_support::VorbisParams other;
            other.rate = 22050;
            other.channels = 1;
            other.frames = 3 * 22050;
            other.serial = 999;
            testing_support::write_file(files.back(), testing_support::encode_vorbis(other).bytes);
        } else {
            testing_support::SyncframeFields fields;  // 48 kHz, 448 kbit/s: 1792 bytes a 32 ms frame
            testing_support::write_file(files.back(), testing_support::ac3_stream(fields, 62));
        }
    }
    SizedVideo video("K.........K.........K....B....K.........K.........");
    mux::graph::MergedSources sources;
    ASSERT_TRUE(sources.open(installed_ogg_table(), ogg, files)) << sources.error();
    const std::vector<mux::graph::VorbisStream> streams = sources.streams();
    mux::graph::PartSizes sizes;
    ASSERT_TRUE(sizes.build(video, sources)) << sizes.error();
    const auto& points = sizes.points();

    std::vector<std::int64_t> delays;
    for (const mux::graph::VorbisStream& stream : streams) delays.push_back(GetParam().delay_ms * stream.rate / 1000);
    sizes.set_delays(delays);

    // Each stream's samples at the point, delayed; a frame stream's part
    // begins and ends at the frame start at or after them, as a mux places it.
    const auto sample_at = [&](std::size_t point, std::size_t stream) {
        return mux::graph::frame_start_sample(video.format(), points[point], streams[stream].rate) - delays[stream];
    };
    const auto aligned = [&](std::int64_t sample, std::size_t stream) {
        const std::int64_t frame = streams[stream].frame_samples;
        if (frame <= 0) return sample;
        return (sample / frame + (sample % frame > 0 ? 1 : 0)) * frame;
    };
    for (std::size_t from = 0; from + 1 < points.size(); ++from)
        for (std::size_t to = from + 1; to < points.size(); ++to) {
            mux::graph::PartRange range = mux::graph::whole_range(streams.size());
            range.first_frame = points[from];
            for (std::size_t s = 0; s < streams.size(); ++s) {
                std::int64_t& begin = range.audio_begin[s];
                std::int64_t& end = range.audio_end[s];
                begin = sample_at(from, s);
                if (to + 1 < points.size()) {
                    end = sample_at(to, s);
                    if (end <= 0) begin = end = 0;  // the part ends before the stream begins
                }
                begin = aligned(begin, s);
                if (end >= 0) end = aligned(end, s);
            }
            if (to + 1 < points.size()) range.end_frame = points[to];
            std::FILE* file = std::fopen(out.c_str(), "wb");
            OneFile output(file);
            std::vector<mux::graph::PartReport> reports;
            mux::graph::PartContent content;
            content.audio_files = files;
            ASSERT_TRUE(mux::graph::write_parts(installed_ogg_table(), video, ogg.c_str(), {range}, output, reports,
                                                content))
                << reports.back().error;
            std::fclose(file);
            expect_planned(sizes, from, to, out, streams.size() * (3 * 4096 + 2048));
        }
}

INSTANTIATE_TEST_SUITE_P(Sources, PartSizesOfSources,
                         ::testing::Values(SourcesCase{"OggAndAnotherOgg", true, {"ogg"}},
                                           SourcesCase{"OggAndAc3", true, {"ac3"}},
                                           SourcesCase{"Ac3AndOggWithoutTheFilmsOgg", false, {"ac3", "ogg"}},
                                           SourcesCase{"DelayedPastTheFirstPart", true, {"ac3", "ogg"}, 1500},
                                           SourcesCase{"StartsCutOff", true, {"ac3", "ogg"}, -1500}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
