// Where the parts of a split begin: the split points a request asks for,
// each at a key frame (and at the same instant in the audio), chosen
// before anything is written.
#ifndef CONVKIT_MUX_PARTS_SPLIT_PLANNER_H
#define CONVKIT_MUX_PARTS_SPLIT_PLANNER_H

#include <cstdint>
#include <string>
#include <vector>

#include "mux/parts/part_sizes.h"
#include "mux/parts/split_plan.h"

namespace mux::graph {

struct SplitRequest {
    enum class Kind { none, times, frames, size, parts };
    Kind kind = Kind::none;
    std::vector<std::int64_t> times;   // 100 ns units, for `times`
    std::vector<std::int32_t> frames;  // frame indexes, for `frames`
    std::uint64_t size = 0;            // bytes a part may take at most, for `size`
    std::int32_t parts = 0;            // parts of about equal size, for `parts`
    // No more parts than this (0: any number); the last one takes the rest.
    std::int32_t max_parts = 0;
};

// Where a requested split did not land as asked.
struct PlanNote {
    std::string text;
};

// The consecutive parts the request makes of the material, one when it
// asks for no split or none can be made. Times and frames each split at
// the last key frame at or before them (the first key frame after the
// first one for those before it); those at or past the end of the video,
// and those that land on a split already made, make none. Sizes split
// each part at the last split point where it stays within the size; parts
// of equal size at the split points nearest the shares. False (`error`
// says why) when a size cannot be kept: a stretch between two key frames
// is larger, or `max_parts` parts cannot hold the material.
// `sizes` is needed only by size and equal-size requests.
bool plan_parts(const SplitRequest& request, const VideoInput& video, const std::vector<long>& rates,
                PartSizes* sizes, std::vector<PartRange>& parts, std::vector<PlanNote>& notes, std::string& error);

}  // namespace mux::graph

#endif
