#include "credits/block_sums.h"

#include "credits/saturate.h"

namespace credits {

namespace {
constexpr double kBlockScale = 0.04;  // one 25th: a block's value is its lines' mean over 25 frames
}

bool BlockSums::add(std::int64_t frame, double statistic) {
    running_sum_ += statistic;
    if (frame % kFramesPerBlock != 0 || frame == 0) return true;
    if (table_.full()) return false;
    const double value = running_sum_ * kBlockScale;
    total_ += value;
    table_.append(saturate_to_int32(value + 0.5));
    running_sum_ = 0;
    return true;
}

}  // namespace credits
