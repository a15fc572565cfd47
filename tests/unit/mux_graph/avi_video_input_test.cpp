// Key frames of an AVI's video as the muxer takes them: an MPEG-4 Visual
// frame begins a part only when its VOP is intra-coded, whatever the index
// flags; other codecs keep the index's word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mux/input/avi_video_input.h"
#include "mux/parts/split_plan.h"
#include "mux/parts/split_planner.h"
#include "support/avi_fixtures.h"
#include "support/temp_dir.h"

namespace {

// 40 frames at 10 fps, an I-VOP every 10 (the first with the VOL), P-VOPs
// between; the index flags every frame a key frame.
testing_support::AviPlan every_frame_flagged(const std::string& codec) {
    testing_support::AviStreamPlan video;
    video.handler = video.compression = codec;
    video.rate = 10;
    for (int i = 0; i < 40; ++i) {
        testing_support::AviFrame frame;
        frame.size = 300;
        frame.key = true;
        frame.head = testing_support::mpeg4_frame_head(i % 10 == 0 ? 0 : 1, i == 0);
        video.frames.push_back(frame);
    }
    testing_support::AviPlan plan;
    plan.streams = {video};
    return plan;
}

std::vector<std::int32_t> key_frames(const mux::graph::VideoInput& video) {
    std::vector<std::int32_t> keys;
    for (std::int32_t frame = 0; frame < video.frame_count(); ++frame)
        if (video.is_key(frame)) keys.push_back(frame);
    return keys;
}

TEST(AviVideoInput, AnMpeg4FrameIsAKeyFrameOnlyWhenItsVopIsIntraCoded) {
    testing_support::TempDir dir;
    const std::string path = dir.file("flagged.avi");
    testing_support::write_avi(path, every_frame_flagged("XVID"));
    mux::graph::AviVideoInput video(path.c_str());
    ASSERT_TRUE(video.ok());
    const std::vector<std::int32_t> intra = {0, 10, 20, 30};
    EXPECT_EQ(key_frames(video), intra);
    // Asked again after the frames were read, the answer stands.
    mux::graph::Bytes bytes;
    for (std::int32_t frame = 0; frame < video.frame_count(); ++frame) ASSERT_TRUE(video.read_frame(frame, bytes));
    EXPECT_EQ(key_frames(video), intra);

    // Splits at times and frames, and parts by size, begin at I-VOPs.
    mux::graph::SplitPlan plan;
    ASSERT_TRUE(mux::graph::plan_split(video, {44100}, 25000000, plan));  // 2.5 s: frame 25
    EXPECT_EQ(plan.frame, 20);
    mux::graph::SplitRequest request;
    request.kind = mux::graph::SplitRequest::Kind::frames;
    request.frames = {5, 17, 39};
    std::vector<mux::graph::PartRange> parts;
    std::vector<mux::graph::PlanNote> notes;
    std::string error;
    ASSERT_TRUE(mux::graph::plan_parts(request, video, {}, nullptr, parts, notes, error)) << error;
    std::vector<std::int32_t> firsts;
    for (const auto& part : parts) firsts.push_back(part.first_frame);
    EXPECT_EQ(firsts, (std::vector<std::int32_t>{0, 10, 30}));
}

// MS-MPEG-4 v3 has no VOPs, and frames without a VOP header or sequence
// headers in their first bytes say nothing either way: the index's flags stand.
TEST(AviVideoInput, FlagsStandWhereTheBitstreamSaysNothing) {
    testing_support::TempDir dir;
    const std::string div3 = dir.file("div3.avi"), blank = dir.file("blank.avi");
    testing_support::write_avi(div3, every_frame_flagged("DIV3"));
    testing_support::AviPlan plan = every_frame_flagged("XVID");
    for (std::size_t i = 1; i < plan.streams[0].frames.size(); ++i) plan.streams[0].frames[i].head.clear();
    testing_support::write_avi(blank, plan);
    for (const std::string& path : {div3, blank}) {
        SCOPED_TRACE(path);
        mux::graph::AviVideoInput video(path.c_str());
        ASSERT_TRUE(video.ok());
        EXPECT_EQ(key_frames(video).size(), 40u);
    }
}

}  // namespace
