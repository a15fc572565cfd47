// Sums a log's frames into 25-frame blocks: a block closes at every frame
// number that is a nonzero multiple of 25, and its value is 0.04 × the sum of
// the statistic over the frames since the block before it closed, whatever
// their number.
#ifndef CONVKIT_CREDITS_BLOCK_SUMS_H
#define CONVKIT_CREDITS_BLOCK_SUMS_H

#include <cstddef>
#include <cstdint>

#include "credits/block_details.h"
#include "credits/block_table.h"
#include "credits/frame_line.h"

namespace credits {

class BlockSums {
public:
    static constexpr std::int32_t kFramesPerBlock = 25;

    // `details`, when given, follows the same blocks with what the tool's
    // own estimate reads of them.
    explicit BlockSums(BlockTable& table, BlockDetails* details = nullptr) : table_(table), details_(details) {}

    // Adds one frame. False when it would close a block and the table is full:
    // the pass ends there, and the frame is in no block. `coded`, `skipped`
    // and `texture` are the frame's block kinds and texture bits for the
    // details, -1 where its line has none.
    bool add(std::int64_t frame, double statistic, double coded = -1, double skipped = -1, double texture = -1);
    // Adds frame lines in their order, as add() would one by one, with the
    // lines between two closes summed in a loop of their own. False where
    // add() would have been.
    bool add_lines(const FrameLine* lines, std::size_t count);

    // The pass is over: a last block left open goes to the details.
    void finish() {
        if (details_ != nullptr) details_->finish();
    }

    // The sum of the block values stored, before they were rounded.
    double total() const { return total_; }

private:
    BlockTable& table_;
    BlockDetails* details_;
    double running_sum_ = 0;
    double total_ = 0;
};

}  // namespace credits

#endif
