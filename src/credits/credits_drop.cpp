/*
 * Splits the block table just past a detection's run and compares the mean block values of the two
 * sides.
 */
#include "credits/credits_drop.h"

#include <algorithm>

#include "credits/block_sums.h"

namespace credits {

CreditsDrop measure_drop(const BlockTable& table, const Detection& detection) {
    CreditsDrop drop;
    if (detection.run_index < 0) return drop;
    const std::int64_t count = static_cast<std::int64_t>(table.count());
    // The scan walks backward, so the run completes at its lowest block: index 40 with length 5
    // gives 45.
    const std::int64_t block = static_cast<std::int64_t>(detection.run_index) + detection.run_length;
    // Leaves the credits side at least one block, so its mean never divides by zero.
    if (block >= count) return drop;
    double film = 0, credits = 0;
    for (std::int64_t i = 0; i < count; ++i) (i < block ? film : credits) += table[static_cast<std::size_t>(i)];
    drop.block = static_cast<std::int32_t>(block);
    // Block 0 closes at frame 25, so block 45 starts at 45 × 25 + 1 = 1126.
    drop.first_frame = block * BlockSums::kFramesPerBlock + 1;
    drop.film_mean = film / static_cast<double>(block);
    drop.credits_mean = credits / static_cast<double>(count - block);
    // The floor keeps an all-zero tail from dividing by zero.
    drop.contrast = drop.film_mean / std::max(drop.credits_mean, 1.0);
    drop.clear = drop.contrast >= kClearDropContrast;
    return drop;
}

}  // namespace credits
