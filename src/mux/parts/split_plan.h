// Where a split falls: at the start of a video key frame, and at the same
// instant, to the sample, in every audio stream.
#ifndef CONVKIT_MUX_PARTS_SPLIT_PLAN_H
#define CONVKIT_MUX_PARTS_SPLIT_PLAN_H

#include <cstdint>
#include <vector>

#include "mux/ogm/ogm_stream_header.h"
#include "mux/input/video_input.h"

namespace mux::graph {

// What one output file covers: video frames [first_frame, end_frame) and,
// per audio stream, samples [audio_begin, audio_end). An end of -1 is the
// end of the stream; an end at or before the begin leaves the stream
// empty in the part (headers and end of stream only).
struct PartRange {
    std::int32_t first_frame = 0;
    std::int32_t end_frame = -1;
    std::vector<std::int64_t> audio_begin;
    std::vector<std::int64_t> audio_end;
};

// A part covering all of the material, for `tracks` audio streams.
PartRange whole_range(std::size_t tracks);

struct SplitPlan {
    std::int32_t frame = -1;            // the key frame that begins the second part
    std::vector<std::int64_t> samples;  // the same instant in each audio stream
};

// The split at `time` (100 ns units): the last key frame at or before the
// frame shown then, or the first key frame after the first one when that
// would leave the first part without a frame. False when the video has no
// such key frame (no split then).
bool plan_split(const VideoInput& video, const std::vector<long>& audio_rates, std::int64_t time, SplitPlan& plan);
// The same for the split at the frame `frame_shown` (an index from 0).
bool plan_split_at_frame(const VideoInput& video, const std::vector<long>& audio_rates, std::int32_t frame_shown,
                         SplitPlan& plan);

// The frame shown at `time` (100 ns units, not negative), held at INT32_MAX.
std::int32_t frame_shown_at(const VideoFormat& format, std::int64_t time);

// The time at which `frame` begins, in 100 ns units, truncated.
std::int64_t frame_time(const VideoFormat& format, std::int64_t frame);

// frame_time of one frame after another, by sums: the same values without
// a wide division for each frame of a film.
class FrameClock {
public:
    // At `frame` (not negative) of a format whose rate and scale are not 0.
    FrameClock(const VideoFormat& format, std::int64_t frame);
    // frame_time of the frame the clock is at.
    std::int64_t time() const { return static_cast<std::int64_t>(time_); }
    // On to the next frame.
    void advance() {
        time_ += step_;
        remainder_ += step_remainder_;
        if (remainder_ >= rate_) {
            remainder_ -= rate_;
            ++time_;
        }
    }

private:
    // Unsigned, so that a format of absurd frame lengths wraps as
    // frame_time's conversion does rather than overflowing.
    std::uint64_t time_;
    std::uint64_t remainder_;       // of frame × scale × 10^7 / rate
    std::uint64_t step_;            // scale × 10^7 / rate, whole
    std::uint64_t step_remainder_;  // and its remainder
    std::uint64_t rate_;
};

// The sample at which `frame` begins, at `rate` samples per second,
// rounded to the nearest.
std::int64_t frame_start_sample(const VideoFormat& format, std::int64_t frame, long rate);

// The parts before and from the split.
PartRange part_before(const SplitPlan& plan);
PartRange part_from(const SplitPlan& plan);

}  // namespace mux::graph

#endif
