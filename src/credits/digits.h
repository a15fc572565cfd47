// Decimal digits read eight characters at a time.
#ifndef CONVKIT_CREDITS_DIGITS_H
#define CONVKIT_CREDITS_DIGITS_H

#include <cstdint>
#include <cstring>

namespace credits {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the eight-character steps assume little-endian loads");

// Eight characters from `p` on as one little-endian 64-bit value: the first
// character in the low byte. Any alignment.
inline std::uint64_t load8(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The value of the first `count` (1 to 8) characters of `word`, all digits,
// where `word` holds eight characters as a little-endian load does: the
// digits moved to the top behind leading zeros, then pairs, fours and eights
// combined by multiplication.
inline std::uint32_t value_of_digits(std::uint64_t word, int count) {
    const std::uint64_t keep = count == 8 ? ~0ULL : (1ULL << (8 * count)) - 1;
    std::uint64_t digits = ((word & keep) - (0x3030303030303030ULL & keep)) << (8 * (8 - count));
    digits = digits * 10 + (digits >> 8);
    const std::uint64_t pairs = 0x000000FF000000FFULL;
    digits =
        (((digits & pairs) * (100 + (1000000ULL << 32))) + (((digits >> 16) & pairs) * (1 + (10000ULL << 32)))) >> 32;
    return static_cast<std::uint32_t>(digits);
}

}  // namespace credits

#endif
