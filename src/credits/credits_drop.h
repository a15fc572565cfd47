// How clearly a detection's credits stand apart from the film before them.
// The backward scan answers wherever a run of blocks above the threshold
// lies, so on a film without credits (flat values) it still names a frame;
// what tells credits is that the picture goes quiet there and stays so: the
// film's mean block value before the drop against the mean from the drop to
// the end.
#ifndef CONVKIT_CREDITS_CREDITS_DROP_H
#define CONVKIT_CREDITS_CREDITS_DROP_H

#include <cstdint>

#include "credits/end_credits.h"

namespace credits {

// A drop whose film is at least this many times as busy as its credits
// counts as credits. Films cut to dark credits measure 10 to several hundred
// with every encoder's log; flat logs and films whose credits roll over a
// moving scene measure 1 to 1.5.
constexpr double kClearDropContrast = 2.0;

struct CreditsDrop {
    std::int32_t block = -1;        // the first block after the run: where the credits begin; -1 without a run
    std::int64_t first_frame = -1;  // the first frame of that block
    double film_mean = 0;           // mean block value before it
    double credits_mean = 0;        // mean block value from it to the end
    double contrast = 0;            // film_mean / credits_mean (a credits mean below 1 counts as 1)
    bool clear = false;             // contrast >= kClearDropContrast
};

CreditsDrop measure_drop(const BlockTable& table, const Detection& detection);

}  // namespace credits

#endif
