// Where a split falls, on video of chosen key frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mux/parts/split_plan.h"

namespace {

using mux::graph::Bytes;

// Frames whose key flags a string gives: 'K' a key frame, anything else not.
class PatternVideo final : public mux::graph::VideoInput {
public:
    PatternVideo(const std::string& pattern, std::uint32_t rate, std::uint32_t scale) : pattern_(pattern) {
        format_.rate = rate;
        format_.scale = scale;
    }
    const mux::graph::VideoFormat& format() const override { return format_; }
    std::int32_t frame_count() const override { return static_cast<std::int32_t>(pattern_.size()); }
    bool is_key(std::int32_t frame) const override { return pattern_[static_cast<std::size_t>(frame)] == 'K'; }
    bool read_frame(std::int32_t, Bytes& bytes) override {
        bytes.assign(1, 0);
        return true;
    }

private:
    std::string pattern_;
    mux::graph::VideoFormat format_;
};

TEST(SplitPlan, SplitsAtTheLastKeyFrameAtOrBeforeTheTime) {
    struct Row {
        const char* pattern;
        double seconds;    // at 10 fps
        int frame;         // -1: no split
    };
    const std::vector<Row> rows = {
        {"K...K...K...", 0.85, 8},   // frame 8 is a key frame itself
        {"K...K...K...", 0.79, 4},
        {"K...K...K...", 0.0, 4},    // nothing before the first key frame: the next one
        {"K...K...K...", 0.2, 4},
        {"K...K...K...", 50.0, 8},   // past the end: the last key frame
        {"..K..K", 0.3, 5},          // frames before the first key frame stay in part 1
        {"K.....", 0.3, -1},         // one key frame: no split
        {"......", 0.3, -1},
        {"", 0.3, -1},
    };
    for (const Row& row : rows) {
        PatternVideo video(row.pattern, 10, 1);
        mux::graph::SplitPlan plan;
        const bool split = mux::graph::plan_split(video, {44100}, static_cast<std::int64_t>(row.seconds * 1e7), plan);
        EXPECT_EQ(split, row.frame >= 0) << row.pattern << " at " << row.seconds;
        if (split) {
            EXPECT_EQ(plan.frame, row.frame) << row.pattern << " at " << row.seconds;
        }
    }
}

TEST(SplitPlan, AudioSplitsAtTheKeyFramesStartToTheSample) {
    PatternVideo video(std::string("K") + std::string(23, '.') + "K" + std::string(100, '.'), 24000, 1001);
    mux::graph::SplitPlan plan;
    ASSERT_TRUE(mux::graph::plan_split(video, {48000, 44100, 8000}, 20000000, plan));
    EXPECT_EQ(plan.frame, 24);
    // 24 frames at 24000/1001 fps last 1.001 s.
    EXPECT_EQ(plan.samples, (std::vector<std::int64_t>{48048, 44144, 8008}));
    // Rounded to the nearest sample: frame 1 begins at 1839.3375 samples of 44100 Hz.
    EXPECT_EQ(mux::graph::frame_start_sample(video.format(), 1, 44100), 1839);
    EXPECT_EQ(mux::graph::frame_start_sample(video.format(), 3, 44100), 5518);  // 5518.0125
    EXPECT_EQ(mux::graph::frame_start_sample(video.format(), 2, 44100), 3679);  // 3678.675

    const auto before = mux::graph::part_before(plan);
    const auto from = mux::graph::part_from(plan);
    EXPECT_EQ(before.first_frame, 0);
    EXPECT_EQ(before.end_frame, 24);
    EXPECT_EQ(before.audio_begin, (std::vector<std::int64_t>{0, 0, 0}));
    EXPECT_EQ(before.audio_end, plan.samples);
    EXPECT_EQ(from.first_frame, 24);
    EXPECT_EQ(from.end_frame, -1);
    EXPECT_EQ(from.audio_begin, plan.samples);
    EXPECT_EQ(from.audio_end, (std::vector<std::int64_t>{-1, -1, -1}));
}

}  // namespace

namespace {

// The clock's sums give frame_time's quotients exactly, from any frame on,
// also where scale × 10^7 × frame passes 64 bits.
TEST(FrameClock, SumsGiveEveryFramesTimeAsTheDivisionDoes) {
    struct Rate {
        std::uint32_t rate, scale;
    };
    for (const Rate r : {Rate{25, 1}, Rate{30000, 1001}, Rate{24000, 1001}, Rate{2997, 100}, Rate{1, 3},
                         Rate{4294967291u, 4294967279u}, Rate{7, 4294967295u}}) {
        mux::graph::VideoFormat format;
        format.rate = r.rate;
        format.scale = r.scale;
        for (const std::int64_t first : {std::int64_t{0}, std::int64_t{1}, std::int64_t{123457}, std::int64_t{INT32_MAX} - 5000}) {
            SCOPED_TRACE(std::to_string(r.rate) + "/" + std::to_string(r.scale) + " from " + std::to_string(first));
            mux::graph::FrameClock clock(format, first);
            for (std::int64_t frame = first; frame < first + 5000; ++frame, clock.advance())
                ASSERT_EQ(clock.time(), mux::graph::frame_time(format, frame)) << frame;
        }
    }
}

}  // namespace
