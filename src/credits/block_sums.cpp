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

bool BlockSums::add_lines(const FrameLine* lines, std::size_t count) {
    std::size_t at = 0;
    while (at < count) {
        // The lines before the next close add to the open block alone; the
        // sums go line by line in the same order as add()'s, so that they
        // are the same to the last bit.
        std::size_t close = at;
        while (close < count && (lines[close].frame % kFramesPerBlock != 0 || lines[close].frame == 0)) ++close;
        double sum = running_sum_;
        for (std::size_t i = at; i < close; ++i) sum += static_cast<double>(lines[i].statistic);
        running_sum_ = sum;
        if (details_ != nullptr) details_->add_lines(lines + at, close - at);
        if (close == count) return true;
        if (!add(lines[close].frame, lines[close].statistic)) return false;
        at = close + 1;
    }
    return true;
}

}  // namespace credits
