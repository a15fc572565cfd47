#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "avi/size_budget.h"
#include "fake_file_service.h"

using avi_testing::FakeAvi;
using avi_testing::FakeFileService;
using avi_testing::uniform_avi;
using testing::ElementsAre;

namespace {

std::set<std::int32_t> every(std::int32_t step, std::int32_t frames) {
    std::set<std::int32_t> keys;
    for (std::int32_t i = 0; i < frames; i += step) keys.insert(i);
    return keys;
}

std::vector<std::int32_t> first_positions(std::int32_t count) {
    std::vector<std::int32_t> positions;
    for (std::int32_t i = 0; i < count; ++i) positions.push_back(i);
    return positions;
}

}  // namespace

// 25 frames per second, 4000-byte frames, 128 kbit/s, a 1,000,000-byte
// limit and a key frame every 100 frames: frame 213 is the first that does
// not fit (856000 + 139591 > 995000), so the answer is the key frame at or
// before 212.
TEST(SizeBudget, WorkedExampleStopsAtFrame213AndBacksOffTo200) {
    FakeFileService service(uniform_avi(25, 1, 1000, 4000, every(100, 1000)));
    long frame = -99;
    EXPECT_EQ(avi::filesize_to_frame(service, "film.avi", 1000000, 128, &frame), 0);
    EXPECT_EQ(frame, 200);
    EXPECT_EQ(service.sized_positions(), first_positions(214));
    EXPECT_THAT(service.calls_without_sizes(),
                ElementsAre("init", "open_file", "file_info", "release_file", "exit", "init", "open_stream",
                            "find 212 before", "release_stream", "exit"));
    EXPECT_TRUE(service.balanced());
}

TEST(SizeBudget, NegativeLimitTouchesNothing) {
    for (std::int64_t limit : {-1LL, -1000000LL, static_cast<long long>(INT32_MIN)}) {
        FakeFileService service(uniform_avi(25, 1, 10, 4000, {0}));
        long frame = -99;
        EXPECT_EQ(avi::filesize_to_frame(service, "film.avi", limit, 128, &frame), -1);
        EXPECT_EQ(frame, -99);
        EXPECT_TRUE(service.calls().empty());
    }
}

// Every frame a key frame, so the answer is the frame before the first that
// does not fit; sizes in bytes, 1 frame per second so one frame period
// carries exactly the audio bytes of one second.
TEST(SizeBudget, WhereTheWalkStops) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> sizes;
        std::int64_t limit;
        std::int32_t audio_kbps;
        long frame;  // -99: left as the caller set it
    } cases[] = {
        {"limit 0 stops at frame 0 and searches back from -1", {10, 10}, 0, 0, -1},
        {"limit 0 with an empty first frame", {0, 10}, 0, 0, 0},
        // 2000 x 0.995 is exactly 1990.
        {"a total equal to the threshold fits", {1000, 990, 1}, 2000, 0, 1},
        {"one byte over the threshold does not", {1000, 991, 1}, 2000, 0, 0},
        {"everything fits", {100, 100, 100}, 2000, 0, -99},
        {"zero-size frames count as frames", {0, 0, 0, 0, 1990, 1}, 2000, 0, 4},
        // Audio only (empty frames), threshold 99500: 100 kbit/s is 12288
        // bytes per second, so frame 9 (110592) is the first over, not 8
        // (102400, as 12800 bytes per second would give).
        {"100 kbit/s is 12 KiB/s", std::vector<std::int32_t>(20, 0), 100000, 100, 8},
        {"128 kbit/s is 16 KiB/s", std::vector<std::int32_t>(20, 0), 100000, 128, 6},
        {"7 kbit/s is no whole KiB/s", std::vector<std::int32_t>(20, 0), 100000, 7, -99},
        {"a negative rate counts as 0", std::vector<std::int32_t>(20, 0), 100000, -5, -99},
    };
    for (const auto& c : cases) {
        FakeAvi avi = uniform_avi(1, 1, static_cast<std::int32_t>(c.sizes.size()), 0,
                                  every(1, static_cast<std::int32_t>(c.sizes.size())));
        avi.frame_sizes = c.sizes;
        FakeFileService service(avi);
        long frame = -99;
        EXPECT_EQ(avi::filesize_to_frame(service, "film.avi", c.limit, c.audio_kbps, &frame), 0) << c.what;
        EXPECT_EQ(frame, c.frame) << c.what;
        EXPECT_TRUE(service.balanced()) << c.what;
    }
}

TEST(SizeBudget, AudioShareUsesTheWholeNumberRate) {
    // 30000/1001 counts as 29 frames per second: at 128 kbit/s frame i
    // carries trunc(i x 16 x (1/29) x 1024) bytes of audio. With empty
    // frames and a 100,000-byte limit (threshold 99500) frame 177 is the
    // first over (177 gives 99998 bytes of audio, 176 gives 99433).
    FakeFileService service(uniform_avi(30000, 1001, 1000, 0, every(1, 1000)));
    long frame = -99;
    EXPECT_EQ(avi::filesize_to_frame(service, "film.avi", 100000, 128, &frame), 0);
    EXPECT_EQ(frame, 176);
}

TEST(SizeBudget, NoWholeFrameRateMeansNoAudioShare) {
    for (std::uint32_t scale : {0u, 2u}) {  // 25/0 and 1/2 both read as 0.0
        FakeAvi avi = uniform_avi(1, scale, 100, 10, every(1, 100));
        avi.info.dwRate = scale == 0 ? 25 : 1;
        FakeFileService service(avi);
        long frame = -99;
        EXPECT_EQ(avi::filesize_to_frame(service, "film.avi", 2000, 448, &frame), 0);
        EXPECT_EQ(frame, -99) << "1000 bytes of video fit; audio must add nothing";
        EXPECT_EQ(service.sized_positions().size(), 100u);
    }
}

TEST(SizeBudget, FailedQueriesAddThePreviousSizeAndOnlyTheLastStatusCounts) {
    struct Case {
        const char* what;
        std::set<std::int32_t> failing;
        std::int64_t limit;
        long frame;
        bool fails;
    } cases[] = {
        // 100, 100 (frame 1 repeats frame 0's size), 100: 300 > 298.5.
        {"a failed middle frame repeats the size before it", {1}, 300, 1, false},
        {"a failed first frame adds 0", {0}, 300, -99, false},
        {"the failure of the last query is the result", {2}, 1000, -99, true},
        {"an earlier failure is not reported", {0, 1}, 1000, -99, false},
    };
    for (const auto& c : cases) {
        FakeAvi avi = uniform_avi(25, 1, 3, 100, every(1, 3));
        avi.failing_sizes = c.failing;
        FakeFileService service(avi);
        long frame = -99;
        const int result = avi::filesize_to_frame(service, "film.avi", c.limit, 0, &frame);
        EXPECT_EQ(result, c.fails ? avi.failure_status : 0) << c.what;
        EXPECT_EQ(frame, c.frame) << c.what;
        EXPECT_TRUE(service.balanced()) << c.what;
    }
}

TEST(SizeBudget, FileThatDoesNotOpenWalksNothing) {
    FakeAvi avi = uniform_avi(25, 1, 10, 4000, {0});
    avi.file_opens = false;
    FakeFileService service(avi);
    long frame = -99;
    EXPECT_EQ(avi::filesize_to_frame(service, "absent.avi", 0, 128, &frame), 0);
    EXPECT_EQ(frame, -99);
    EXPECT_THAT(service.calls(),
                ElementsAre("init", "open_file", "exit", "init", "open_stream", "release_stream", "exit"));
    EXPECT_TRUE(service.balanced());
}

TEST(SizeBudget, StreamThatDoesNotOpenIsReportedAndNotReleased) {
    FakeAvi avi = uniform_avi(25, 1, 10, 4000, {0});
    avi.stream_opens = false;
    FakeFileService service(avi);
    long frame = -99;
    EXPECT_EQ(avi::filesize_to_frame(service, "film.avi", 0, 128, &frame), avi.failure_status);
    EXPECT_EQ(frame, -99);
    EXPECT_THAT(service.calls(), ElementsAre("init", "open_file", "file_info", "release_file", "exit", "init",
                                             "open_stream", "exit"));
    EXPECT_TRUE(service.balanced());

    // With no frames there is nothing to walk, and nothing to report.
    avi = uniform_avi(25, 1, 0, 0, {});
    avi.stream_opens = false;
    FakeFileService empty(avi);
    EXPECT_EQ(avi::filesize_to_frame(empty, "film.avi", 0, 128, &frame), 0);
    EXPECT_TRUE(empty.balanced());
}

// Sums that a 32-bit total would wrap: the walk still stops where the
// bytes really pass the limit.
TEST(SizeBudget, SumsPastThirtyTwoBits) {
    struct Case {
        const char* what;
        std::int32_t frame_bytes;
        std::int64_t limit;
        std::int32_t audio_kbps;
        long frame;
    } cases[] = {
        {"large frames under a limit near 2 GiB", 1500000000, 0x7fffffff, 0, 0},
        {"an audio rate whose share passes 2^31 in one frame", 1, 0x7fffffff, 0x7fffffff, 0},
        {"a limit past 2 GiB", 1000000000, 6000000000LL, 0, 4},
        {"a limit past 4 GiB with audio", 400000000, 5000000000LL, 1024, 11},
    };
    for (const auto& c : cases) {
        FakeFileService service(uniform_avi(1, 1, 100, c.frame_bytes, every(1, 100)));
        long frame = -99;
        EXPECT_EQ(avi::filesize_to_frame(service, "film.avi", c.limit, c.audio_kbps, &frame), 0) << c.what;
        EXPECT_EQ(frame, c.frame) << c.what;
    }
}
