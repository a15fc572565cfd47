/*
 * Carries 128-bit values as two 64-bit words, using only 64-bit arithmetic. Products are built
 * from 32-bit halves, sums pass a carry upward, and quotients come from binary long division when
 * the high word is in use.
 */
#include "mux/ogm/wide_product.h"

namespace mux::graph {
namespace {

constexpr std::uint64_t kHalf = 0xFFFFFFFFu;

// The 128-bit product of two 64-bit numbers, from their 32-bit halves.
void multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low) {
    const std::uint64_t a0 = a & kHalf, a1 = a >> 32, b0 = b & kHalf, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // Three terms below 2^32 cannot overflow 64 bits; what exceeds 32 bits here is the carry into
    // high.
    const std::uint64_t middle = (p00 >> 32) + (p01 & kHalf) + (p10 & kHalf);
    low = (middle << 32) | (p00 & kHalf);
    high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

}  // namespace

WideProduct WideProduct::operator*(std::uint64_t factor) const {
    std::uint64_t high = 0, low = 0;
    multiply(low_, factor, high, low);
    return WideProduct(high + high_ * factor, low);
}

WideProduct WideProduct::operator+(std::uint64_t addend) const {
    const std::uint64_t low = low_ + addend;
    // An unsigned sum that wrapped is smaller than either operand: 2^64 - 1 plus 1 gives 0, so
    // high_ gains 1.
    return WideProduct(high_ + (low < low_ ? 1 : 0), low);
}

WideProduct WideProduct::operator/(std::uint64_t divisor) const {
    if (high_ == 0) return WideProduct(0, low_ / divisor);
    // Long division a bit at a time: a handful of calls per split, never
    // per packet.
    std::uint64_t high = 0, low = 0, remainder = 0;
    for (int bit = 127; bit >= 0; --bit) {
        // The shift below drops this bit. When it was set, the true remainder exceeds any divisor,
        // and the wrapping subtraction still gives the right 64-bit result.
        const bool carry = remainder >> 63 != 0;
        remainder = remainder << 1 | ((bit >= 64 ? high_ >> (bit - 64) : low_ >> bit) & 1);
        if (carry || remainder >= divisor) {
            remainder -= divisor;
            if (bit >= 64)
                high |= std::uint64_t{1} << (bit - 64);
            else
                low |= std::uint64_t{1} << bit;
        }
    }
    return WideProduct(high, low);
}

}  // namespace mux::graph
