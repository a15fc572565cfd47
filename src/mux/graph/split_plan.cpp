/*
 * Chooses where a film is cut in two and turns the choice into the ranges of both parts. A time
 * becomes the frame shown then, that frame is moved to a key frame, and the key frame's start is
 * converted to a sample position for each audio rate. part_before and part_from then use the same
 * plan, so the parts meet without gap or overlap.
 */
#include "mux/graph/split_plan.h"

#include <climits>

namespace mux::graph {

// An audio end of -1 means that the stream is not cut and runs to its own end.
PartRange whole_range(std::size_t tracks) {
    PartRange range;
    range.audio_begin.assign(tracks, 0);
    range.audio_end.assign(tracks, -1);
    return range;
}

// Rounds down to the frame on screen: 0.1 s (1000000) at 25/1 is 2.5, so frame 2. The product is
// taken in 128 bits because a long time multiplied by a large rate can pass 64. Rate and scale
// must be checked by the caller, since a scale of 0 would divide by zero.
std::int32_t frame_shown_at(const VideoFormat& format, std::int64_t time) {
    const __int128 shown = static_cast<__int128>(time) * format.rate / (static_cast<__int128>(format.scale) * 10000000);
    return shown >= INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(shown);
}

// Rounded down too, so it does not undo frame_shown_at: frame 1 at 30000/1001 starts at 333666, a
// time that gives frame 0 there.
std::int64_t frame_time(const VideoFormat& format, std::int64_t frame) {
    return static_cast<std::int64_t>(static_cast<__int128>(frame) * format.scale * 10000000 / format.rate);
}

std::int64_t frame_start_sample(const VideoFormat& format, std::int64_t frame, long rate) {
    // frame * scale / rate seconds; exact in 64 bits for any real film
    // (frame < 2^31, scale and sample rate < 2^20 each).
    const __int128 numerator = static_cast<__int128>(frame) * format.scale * rate;
    const __int128 denominator = format.rate;
    // Adds half the denominator to round to the nearest sample: frame 1 at 30000/1001 and 44100 Hz
    // is 1471.47, so 1471.
    return static_cast<std::int64_t>((2 * numerator + denominator) / (2 * denominator));
}

bool plan_split(const VideoInput& video, const std::vector<long>& audio_rates, std::int64_t time, SplitPlan& plan) {
    const VideoFormat& format = video.format();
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
    // The first key frame is no candidate for the cut, as the part before it would have no key
    // frame to start from.
    if (first_key < 0) return false;
    std::int32_t frame = -1;
    // Searches back from the wanted frame, then forward. With keys at 0, 100 and 200, frame 150
    // gives 100, and frame 50 also gives 100 because 0 is ruled out.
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

// The plan's frame and samples are exclusive ends here and the first ones taken in part_from.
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
