// 32-bit arithmetic as the interface defines it, free of undefined
// behaviour: frame numbers are 32-bit signed values, and a time far past any
// real video (seconds x rate beyond 2^31) must give a defined answer rather
// than a trap or a sanitizer report.
#ifndef CONVKIT_AVI_INT32_MATH_H
#define CONVKIT_AVI_INT32_MATH_H

#include <cstdint>

namespace avi {

// Truncates toward zero. Values outside the 32-bit range (and NaN) give
// INT32_MIN, the "integer indefinite" that the 32-bit x86 conversion
// produces, so both builds answer alike.
inline std::int32_t to_int32_like_x86(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// a + b and a - b, wrapping modulo 2^32.
inline std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t wrapping_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// |a - b| in 32 bits: the distance between two frame positions, with -1
// (a search that found nothing) taking part like any other position.
inline std::int32_t wrapping_distance(std::int32_t a, std::int32_t b) {
    const std::int32_t d = wrapping_sub(a, b);
    return d < 0 ? wrapping_sub(0, d) : d;
}

}  // namespace avi

#endif
