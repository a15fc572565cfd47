#ifndef CONVKIT_CREDITS_SATURATE_H
#define CONVKIT_CREDITS_SATURATE_H

#include <cstdint>
#include <limits>

namespace credits {

// Truncation toward zero, held to the 32-bit range.
inline std::int32_t saturate_to_int32(double value) {
    if (value >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
    if (!(value > -2147483649.0)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace credits

#endif
