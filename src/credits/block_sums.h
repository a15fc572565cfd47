// Sums a log's frames into 25-frame blocks: a block closes at every frame
// number that is a nonzero multiple of 25, and its value is 0.04 × the sum of
// the statistic over the frames since the block before it closed, whatever
// their number.
#ifndef CONVKIT_CREDITS_BLOCK_SUMS_H
#define CONVKIT_CREDITS_BLOCK_SUMS_H

#include <cstdint>

#include "credits/block_table.h"

namespace credits {

class BlockSums {
public:
    static constexpr std::int32_t kFramesPerBlock = 25;

    explicit BlockSums(BlockTable& table) : table_(table) {}

    // Adds one frame. False when it would close a block and the table is full:
    // the pass ends there, and the frame is in no block.
    bool add(std::int64_t frame, double statistic);

    // The sum of the block values stored, before they were rounded.
    double total() const { return total_; }

private:
    BlockTable& table_;
    double running_sum_ = 0;
    double total_ = 0;
};

}  // namespace credits

#endif
