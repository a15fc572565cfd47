// The sizes a split is planned with against the files written: the video's
// pages exactly, every part's bytes bounded from above, and not by much.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cstdio>
#include <string>

#include "mux/graph/part_sizes.h"
#include "mux/graph/write_part.h"
#include "sized_video.h"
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
            const auto written = testing_support::read_file(out);
            const std::string where = "part from point " + std::to_string(from) + " to " + std::to_string(to);
            EXPECT_EQ(sizes.video_bytes(from, to), video_data_bytes(written)) << where;
            const std::uint64_t bound = sizes.part_bytes(from, to);
            EXPECT_GE(bound, written.size()) << where;
            // The audio's bound is coarse by about a page at either end.
            EXPECT_LE(bound, written.size() + 3 * 4096 + 1024) << where;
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

}  // namespace
