#ifndef CONVKIT_CREDITS_FRAME_LINE_H
#define CONVKIT_CREDITS_FRAME_LINE_H

#include <cstdint>

namespace credits {

// The two numbers of a frame line that the detector uses: the first (the
// frame number) and the fifth (the statistic it averages).
struct FrameLine {
    std::int32_t frame = 0;
    std::int32_t statistic = 0;
};

}  // namespace credits

#endif
