#include "credits/block_sums.h"

#include "credits/saturate.h"

namespace credits {

namespace {
constexpr double kBlockScale = 0.04;  // one 25th: a block's value is its lines' mean over 25 frames
}

bool BlockSums::add(std::int64_t frame, double statistic, double coded, double skipped, double texture) {
    const bool closes = frame % kFramesPerBlock == 0 && frame != 0;
    if (closes && table_.full()) return false;
    running_sum_ += statistic;
    if (details_ != nullptr) details_->add(frame, statistic, coded, skipped, texture);
    if (!closes) return true;
    const double value = running_sum_ * kBlockScale;
    total_ += value;
    table_.append(saturate_to_int32(value + 0.5));
    running_sum_ = 0;
    if (details_ != nullptr) details_->close();
    return true;
}

}  // namespace credits
