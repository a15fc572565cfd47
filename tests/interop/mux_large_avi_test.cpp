// combine_avi_ogg on an OpenDML AVI past 4 GiB (frame data left as holes,
// so only the headers and indexes are real, and nothing decodes): every
// video packet reaches the output, in order, at its size.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "convkit/convkit.h"
#include "support/avi_fixtures.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using testing_support::run_tool;

// The sizes of the first video stream's packets as ffprobe's demuxer gives them.
std::vector<std::uint32_t> video_packet_sizes(const std::string& file) {
    const auto result = run_tool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=size",
                                  "-of", "csv=p=0", file});
    std::vector<std::uint32_t> sizes;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) sizes.push_back(static_cast<std::uint32_t>(std::stoul(line)));
    return sizes;
}

TEST(MuxLargeAvi, AnOpenDmlFilePastFourGiBIsMuxedWhole) {
    if (!testing_support::tool_available("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    testing_support::TempDir dir;
    testing_support::AviPlan plan;
    testing_support::AviStreamPlan video;
    video.frames = testing_support::frames_with_gop(1100, 25, 4u << 20);  // about 4.3 GiB
    for (std::size_t i = 0; i < video.frames.size(); ++i) {
        video.frames[i].size += static_cast<std::uint32_t>(i % 7);
        video.frames[i].head = testing_support::mpeg4_frame_head(video.frames[i].key ? 0 : 1, video.frames[i].key);
    }
    plan.streams = {video};
    plan.index = testing_support::AviIndex::opendml_and_idx1;
    plan.sparse = true;
    const std::string avi = dir.file("big.avi"), ogg = dir.file("sound.ogg"), out = dir.file("big.ogm");
    const auto layout = testing_support::write_avi(avi, plan);
    ASSERT_GT(layout.file_size, 4ull << 30);
    ASSERT_GE(layout.riff_offsets.size(), 4u);
    testing_support::VorbisParams params;
    testing_support::write_file(ogg, testing_support::encode_vorbis(params).bytes);

    using testing_support::CName;
    ASSERT_EQ(combine_avi_ogg(CName(avi), CName(ogg), CName(out), 0), 0);
    const auto sizes = video_packet_sizes(out);
    ASSERT_EQ(sizes.size(), video.frames.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(sizes[i], video.frames[i].size) << "packet " << i;
}

}  // namespace
