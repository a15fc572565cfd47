#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "avi/avi_facts.h"
#include "avi/avi_info.h"
#include "fake_file_service.h"

using avi_testing::FakeAvi;
using avi_testing::FakeFileService;
using avi_testing::uniform_avi;
using testing::ElementsAre;

namespace {

FakeAvi file_with_info(std::uint32_t rate, std::uint32_t scale, std::uint32_t length) {
    FakeAvi avi;
    avi.info.dwRate = rate;
    avi.info.dwScale = scale;
    avi.info.dwLength = length;
    return avi;
}

}  // namespace

TEST(AviInfo, FactsFromRateScaleAndLength) {
    struct Case {
        std::uint32_t rate, scale, length;
        double frame_rate;
        long frame_count, duration;
    } cases[] = {
        {30000, 1001, 1000, 29.0, 1000, 34},   // 1000 / 29.0 = 34.48
        {24000, 1001, 1000, 23.0, 1000, 43},
        {25, 1, 90000, 25.0, 90000, 3600},
        {2997, 100, 59, 29.0, 59, 2},          // remainder of the division dropped
        {1, 2, 500, 0.0, 500, 0},              // rate below scale: no whole frame per second
        {25, 0, 500, 0.0, 500, 0},             // scale 0: no rate, and no division fault
        {0, 0, 0, 0.0, 0, 0},
        {25, 1, 0, 25.0, 0, 0},
        {0xffffffffu, 1, 7, 4294967295.0, 7, 0},
        // A length past 2^31 keeps its 32-bit meaning, and a duration past
        // the 32-bit range reads as the x86 conversion's INT32_MIN.
        {1, 1, 3000000000u, 1.0, -1294967296, INT32_MIN},
    };
    for (const auto& c : cases) {
        FakeFileService service(file_with_info(c.rate, c.scale, c.length));
        double frame_rate = -1;
        long frame_count = -1, duration = -1;
        EXPECT_EQ(avi::avi_info(service, "film.avi", &frame_rate, &frame_count, &duration), 0);
        EXPECT_EQ(frame_rate, c.frame_rate) << c.rate << "/" << c.scale;
        EXPECT_EQ(frame_count, c.frame_count) << c.rate << "/" << c.scale;
        EXPECT_EQ(duration, c.duration) << c.rate << "/" << c.scale << " x " << c.length;
        EXPECT_THAT(service.calls(), ElementsAre("init", "open_file", "file_info", "release_file", "exit"));
        EXPECT_TRUE(service.balanced());
    }
}

TEST(AviInfo, FileThatDoesNotOpenReadsAsOneFramePerSecondAndNoFrames) {
    FakeAvi avi = file_with_info(25, 1, 100);
    avi.file_opens = false;
    FakeFileService service(avi);
    double frame_rate = -1;
    long frame_count = -1, duration = -1;
    EXPECT_EQ(avi::avi_info(service, "absent.avi", &frame_rate, &frame_count, &duration), 0);
    EXPECT_EQ(frame_rate, 1.0);
    EXPECT_EQ(frame_count, 0);
    EXPECT_EQ(duration, 0);
    EXPECT_THAT(service.calls(), ElementsAre("init", "open_file", "exit"));
    EXPECT_TRUE(service.balanced());

    const avi::AviFileFacts facts = avi::read_avi_file_facts(service, "absent.avi");
    EXPECT_EQ(facts.frame_rate, 1.0);
    EXPECT_EQ(facts.frame_count, 0u);
}

// Key frames at 0, 250 and 500 in a 25 frames-per-second file of 750 frames.
TEST(NearestKeyframe, PicksTheNearerNeighbourAndTheLaterOneOnATie) {
    struct Case {
        int seconds;
        long key_frame;
        std::int32_t searched_before, searched_after;
    } cases[] = {
        {12, 250, 299, 301},  // target 300: 50 back, 200 ahead
        {15, 500, 374, 376},  // target 375: 125 both ways, the later wins
        {10, 500, 249, 251},  // target 250 is a key frame itself; 250 both ways
        {20, 250, 499, 501},  // target 500: the forward search finds none (-1, 501 away)
        {28, 500, 699, 701},  // past the last key frame
        {1000, 500, 24999, 25001},  // past the end of the video
        // Time 0 and before: target 0, the backward search from -1 finds
        // nothing, and its -1 lies nearer than 250.
        {0, -1, -1, 1},
        {-5, -1, -1, 1},
        {3, 0, 74, 76},  // target 75: 0 is 75 back, 250 is 175 ahead
    };
    for (const auto& c : cases) {
        FakeFileService service(uniform_avi(25, 1, 750, 1000, {0, 250, 500}));
        long key_frame = -99;
        double frame_rate = -1;
        EXPECT_EQ(avi::nearest_keyframe(service, "film.avi", c.seconds, &key_frame, &frame_rate), 0);
        EXPECT_EQ(key_frame, c.key_frame) << "seconds " << c.seconds;
        EXPECT_EQ(frame_rate, 25.0);
        EXPECT_THAT(service.calls(),
                    ElementsAre("init", "open_file", "file_info", "release_file", "exit", "init", "open_stream",
                                "find " + std::to_string(c.searched_before) + " before",
                                "find " + std::to_string(c.searched_after) + " after", "release_stream", "exit"))
            << "seconds " << c.seconds;
        EXPECT_TRUE(service.balanced());
    }
}

TEST(NearestKeyframe, TargetUsesTheWholeNumberRate) {
    struct Case {
        std::uint32_t rate, scale;
        int seconds;
        std::int32_t target;
        double frame_rate;
    } cases[] = {
        {30000, 1001, 10, 290, 29.0},  // not 299: the rate is 29
        {24000, 1001, 60, 1380, 23.0},
        {25, 0, 10, 0, 0.0},           // no rate: target 0, no fault
        {1, 3, 10, 0, 0.0},
        // seconds x rate past 2^31: the x86 conversion's INT32_MIN, and the
        // searches around it wrap as 32-bit positions do.
        {0xffffffffu, 1, 1000, INT32_MIN, 4294967295.0},
    };
    for (const auto& c : cases) {
        FakeFileService service(uniform_avi(c.rate, c.scale, 10, 1, {0}));
        long key_frame = -99;
        double frame_rate = -1;
        avi::nearest_keyframe(service, "film.avi", c.seconds, &key_frame, &frame_rate);
        EXPECT_EQ(frame_rate, c.frame_rate);
        const auto& calls = service.calls();
        ASSERT_EQ(calls.size(), 11u);
        EXPECT_EQ(calls[7], "find " + std::to_string(std::int32_t(std::uint32_t(c.target) - 1)) + " before");
        EXPECT_EQ(calls[8], "find " + std::to_string(std::int32_t(std::uint32_t(c.target) + 1)) + " after");
        EXPECT_TRUE(service.balanced());
    }
}

TEST(NearestKeyframe, FileThatDoesNotOpenStillSearchesAtRateOne) {
    FakeAvi avi = uniform_avi(25, 1, 750, 1000, {0, 250, 500});
    avi.file_opens = false;
    FakeFileService service(avi);
    long key_frame = -99;
    double frame_rate = 7.0;
    EXPECT_EQ(avi::nearest_keyframe(service, "film.avi", 240, &key_frame, &frame_rate), 0);
    EXPECT_EQ(frame_rate, 1.0);
    EXPECT_EQ(key_frame, 250);  // target 240: 250 is 10 ahead, 0 is 240 back
    EXPECT_THAT(service.calls(), ElementsAre("init", "open_file", "exit", "init", "open_stream", "find 239 before",
                                             "find 241 after", "release_stream", "exit"));
    EXPECT_TRUE(service.balanced());
}

TEST(NearestKeyframe, StreamThatDoesNotOpenLeavesKeyFrameAlone) {
    FakeAvi avi = uniform_avi(25, 1, 750, 1000, {0, 250, 500});
    avi.stream_opens = false;
    FakeFileService service(avi);
    long key_frame = -99;
    double frame_rate = 0;
    EXPECT_EQ(avi::nearest_keyframe(service, "film.avi", 12, &key_frame, &frame_rate), 0);
    EXPECT_EQ(key_frame, -99);
    EXPECT_EQ(frame_rate, 25.0);
    EXPECT_THAT(service.calls(), ElementsAre("init", "open_file", "file_info", "release_file", "exit", "init",
                                             "open_stream", "exit"));
    EXPECT_TRUE(service.balanced());
}
