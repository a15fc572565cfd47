#include "credits/frame_line_masks.h"

#include <cstdint>
#include <cstring>

#include "credits/digits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define CONVKIT_FRAME_LINE_MASKS 1
#endif

namespace credits {

#if CONVKIT_FRAME_LINE_MASKS

namespace {

constexpr std::size_t kLongestLine = 127;  // the run ends need one bit past the line

// One bit per character of the line, in two words: characters 0-63, 64-127.
struct Mask {
    std::uint64_t low = 0, high = 0;
};

Mask operator&(Mask a, Mask b) { return {a.low & b.low, a.high & b.high}; }
Mask operator~(Mask a) { return {~a.low, ~a.high}; }
Mask shifted_up(Mask a) { return {a.low << 1, (a.high << 1) | (a.low >> 63)}; }

struct LineMasks {
    Mask blanks;  // space, tab, CR, VT, FF; every bit past the line's end too
    Mask digits;
};

LineMasks masks_of(const char* text, std::size_t length) {
    const __m128i space = _mm_set1_epi8(' '), line_end = _mm_set1_epi8('\n');
    const __m128i below_tab = _mm_set1_epi8('\t' - 1), past_cr = _mm_set1_epi8('\r' + 1);
    const __m128i below_zero = _mm_set1_epi8('0' - 1), past_nine = _mm_set1_epi8('9' + 1);
    LineMasks masks;
    for (std::size_t at = 0; at < length; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        // Tab to CR (signed compares: bytes from 0x80 count as negative and fall outside).
        const __m128i controls = _mm_and_si128(_mm_cmpgt_epi8(chunk, below_tab), _mm_cmplt_epi8(chunk, past_cr));
        const __m128i blank =
            _mm_or_si128(_mm_cmpeq_epi8(chunk, space), _mm_andnot_si128(_mm_cmpeq_epi8(chunk, line_end), controls));
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(chunk, below_zero), _mm_cmplt_epi8(chunk, past_nine));
        const auto blank_bits = static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(blank)));
        const auto digit_bits = static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(digit)));
        Mask& to_blanks = masks.blanks;
        Mask& to_digits = masks.digits;
        if (at < 64) {
            to_blanks.low |= blank_bits << at;
            to_digits.low |= digit_bits << at;
        } else {
            to_blanks.high |= blank_bits << (at - 64);
            to_digits.high |= digit_bits << (at - 64);
        }
    }
    const Mask inside = length >= 64 ? Mask{~0ULL, (1ULL << (length - 64)) - 1} : Mask{(1ULL << length) - 1, 0};
    masks.blanks = {(masks.blanks.low & inside.low) | ~inside.low, (masks.blanks.high & inside.high) | ~inside.high};
    masks.digits = masks.digits & inside;
    return masks;
}

std::uint64_t load8(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Bits set in a word, without the POPCNT instruction that the baseline lacks.
int bit_count(std::uint64_t word) {
    word = word - ((word >> 1) & 0x5555555555555555ULL);
    word = (word & 0x3333333333333333ULL) + ((word >> 2) & 0x3333333333333333ULL);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((word * 0x0101010101010101ULL) >> 56);
}

// The positions of the 14 set bits of `mask`, lowest first; the caller has
// counted them.
void positions_of_14(Mask mask, int* at) {
    for (int k = 0; k < 14; ++k) {
        if (mask.low != 0) {
            at[k] = __builtin_ctzll(mask.low);
            mask.low &= mask.low - 1;
        } else {
            at[k] = 64 + __builtin_ctzll(mask.high);
            mask.high &= mask.high - 1;
        }
    }
}

// Whether characters first..first+count-1 (count 1 to 8) are all marked.
bool all_marked(Mask mask, int first, int count) {
    const std::uint64_t span = (1ULL << count) - 1;
    const std::uint64_t bits = first >= 64  ? mask.high >> (first - 64)
                               : first == 0 ? mask.low
                                            : (mask.low >> first) | (mask.high << (64 - first));
    return (bits & span) == span;
}

}  // namespace

bool read_common_frame_line(const char* begin, const char* end, bool room_behind, FrameLine& line) {
    const std::size_t length = static_cast<std::size_t>(end - begin);
    if (length > kLongestLine) return false;
    // Sixteen-character loads and eight-character number reads go up to 15
    // characters past the line; a line without that room behind it is copied.
    char copy[kLongestLine + 16];
    const char* text = begin;
    if (!room_behind) {
        std::memcpy(copy, begin, length);
        std::memset(copy + length, 0, 16);
        text = copy;
    }

    const LineMasks masks = masks_of(text, length);
    const Mask filled = ~masks.blanks;
    const Mask run_starts = filled & ~shifted_up(filled);
    if (bit_count(run_starts.low) + bit_count(run_starts.high) != 14) return false;
    int start[14], stop[14];
    positions_of_14(run_starts, start);
    positions_of_14(shifted_up(filled) & ~filled, stop);  // the position after each run's last character
    // The odd runs: an optional sign, digits, and the mark directly after them
    // (none after the seventh). The even runs are labels: anything.
    int digits_at[7], digit_count[7];
    bool good = true;
    for (int pair = 0; pair < 7; ++pair) {
        const int run = 2 * pair + 1;
        const bool signed_number = text[start[run]] == '-' || text[start[run]] == '+';
        const int first = start[run] + signed_number;
        const int last = pair < 6 ? stop[run] - 1 : stop[run];  // past the digits
        const char mark = pair == 0 ? ':' : ',';
        const int count = last - first;
        good = good && count > 0 && count <= 8 && all_marked(masks.digits, first, count) &&
               (pair == 6 || text[last] == mark);
        digits_at[pair] = first;
        digit_count[pair] = count;
    }
    if (!good) return false;
    // Eight digits at most: always within 32 bits.
    const auto number = [&](int pair) {
        const std::int32_t magnitude =
            static_cast<std::int32_t>(value_of_digits(load8(text + digits_at[pair]), digit_count[pair]));
        return text[digits_at[pair] - 1] == '-' ? -magnitude : magnitude;
    };
    line.frame = number(0);
    line.statistic = number(4);
    return true;
}

#else

bool read_common_frame_line(const char*, const char*, bool, FrameLine&) { return false; }

#endif

}  // namespace credits
