/*
 * Turns times and frame indexes into one another and finds the key frame where a film can be cut.
 * plan_split maps its time to a frame and leaves the choice to plan_split_at_frame, which also
 * gives the same instant as a sample of each audio stream; part_before and part_from make the two
 * abutting ranges of that plan. Products go through WideProduct where they could pass 64 bits.
 */
#include "mux/parts/split_plan.h"

#include <climits>

#include "formats/reference_time.h"
#include "mux/ogm/wide_product.h"

namespace mux::graph {
namespace {

constexpr auto kUnitsPerSecond = static_cast<std::uint64_t>(formats::kUnitsPerSecond);

}  // namespace

PartRange whole_range(std::size_t tracks) {
    PartRange range;
    range.audio_begin.assign(tracks, 0);
    range.audio_end.assign(tracks, -1);
    return range;
}

// The division truncates, so a time between two frames counts as the earlier one: at rate 25 and
// scale 1, 3900000 units give 9.75 and so frame 9.
std::int32_t frame_shown_at(const VideoFormat& format, std::int64_t time) {
    const WideProduct shown =
        WideProduct(static_cast<std::uint64_t>(time)) * format.rate / (std::uint64_t{format.scale} * kUnitsPerSecond);
    return !shown.fits_64() || shown.low() >= static_cast<std::uint64_t>(INT32_MAX) ? INT32_MAX
                                                                                    : static_cast<std::int32_t>(shown.low());
}

std::int64_t frame_time(const VideoFormat& format, std::int64_t frame) {
    return static_cast<std::int64_t>(
        (WideProduct(static_cast<std::uint64_t>(frame)) * format.scale * kUnitsPerSecond / format.rate).low());
}

FrameClock::FrameClock(const VideoFormat& format, std::int64_t frame)
    : time_(static_cast<std::uint64_t>(frame_time(format, frame))), rate_(format.rate) {
    const std::uint64_t per_frame = std::uint64_t{format.scale} * kUnitsPerSecond;
    // At rate 30000 and scale 1001 the step is 333666 with 20000 left over, so from frame 0 the
    // clock gives 0, 333666, 667333 and 1001000, the remainder carrying at the second and third
    // steps.
    step_ = per_frame / rate_;
    step_remainder_ = per_frame % rate_;
    // frame × per_frame − time × rate is below the rate, so the low 64 bits
    // of each product give it exactly.
    remainder_ = static_cast<std::uint64_t>(frame) * per_frame - time_ * rate_;
}

std::int64_t frame_start_sample(const VideoFormat& format, std::int64_t frame, long rate) {
    // frame * scale / rate seconds; the result is exact in 64 bits for any
    // real film (frame < 2^31, scale and sample rate < 2^20 each).
    const WideProduct numerator = WideProduct(static_cast<std::uint64_t>(frame)) * format.scale *
                                  static_cast<std::uint64_t>(rate);
    // Half the divisor is added before dividing: at rate 30000, scale 1001 and 44100 samples per
    // second, frame 2 falls at 2942.94 and gives 2943.
    return static_cast<std::int64_t>(((numerator * 2 + format.rate) / (2 * std::uint64_t{format.rate})).low());
}

bool plan_split(const VideoInput& video, const std::vector<long>& audio_rates, std::int64_t time, SplitPlan& plan) {
    const VideoFormat& format = video.format();
    // Tested before frame_shown_at, which divides by the scale and takes the time as unsigned.
    if (format.rate == 0 || format.scale == 0 || time < 0) return false;
    return plan_split_at_frame(video, audio_rates, frame_shown_at(format, time), plan);
}

bool plan_split_at_frame(const VideoInput& video, const std::vector<long>& audio_rates, std::int32_t frame_shown,
                         SplitPlan& plan) {
    const VideoFormat& format = video.format();
    const std::int32_t count = video.frame_count();
    if (format.rate == 0 || format.scale == 0 || count <= 0 || frame_shown < 0) return false;
    const std::int32_t target = frame_shown >= count ? count - 1 : frame_shown;

    std::int32_t first_key = -1;
    for (std::int32_t f = 0; f < count && first_key < 0; ++f)
        if (video.is_key(f)) first_key = f;
    if (first_key < 0) return false;
    std::int32_t frame = -1;
    // The first key frame is no candidate. With key frames at 0, 100 and 200, frame 150 gives 100
    // here; frame 50 finds none, and the loop below gives 100 as well.
    for (std::int32_t f = target; f > first_key && frame < 0; --f)
        if (video.is_key(f)) frame = f;
    for (std::int32_t f = first_key + 1; f < count && frame < 0; ++f)
        if (video.is_key(f)) frame = f;
    if (frame < 0) return false;

    plan.frame = frame;
    plan.samples.clear();
    for (long rate : audio_rates) plan.samples.push_back(frame_start_sample(format, frame, rate));
    return true;
}

PartRange part_before(const SplitPlan& plan) {
    PartRange range = whole_range(plan.samples.size());
    range.end_frame = plan.frame;
    range.audio_end = plan.samples;
    return range;
}

PartRange part_from(const SplitPlan& plan) {
    PartRange range = whole_range(plan.samples.size());
    range.first_frame = plan.frame;
    range.audio_begin = plan.samples;
    return range;
}

}  // namespace mux::graph
