#include "credits/frame_line_masks.h"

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

// One bit per character of a line, in two words: characters 0-63, 64-127.
struct Mask {
    std::uint64_t low = 0, high = 0;
};

Mask operator&(Mask a, Mask b) { return {a.low & b.low, a.high & b.high}; }
Mask operator~(Mask a) { return {~a.low, ~a.high}; }
Mask shifted_up(Mask a) { return {a.low << 1, (a.high << 1) | (a.low >> 63)}; }

struct LineMasks {
    Mask blanks;  // every bit past the line's end too
    Mask digits;
};

// The 64 bits of `words` from bit `at` on.
[[gnu::always_inline]] inline std::uint64_t bits_at(const std::uint64_t* words, std::size_t at) {
    const std::size_t word = at / 64, shift = at % 64;
    return shift == 0 ? words[word] : (words[word] >> shift) | (words[word + 1] << (64 - shift));
}

[[gnu::always_inline]] inline LineMasks line_masks(const std::uint64_t* blank_words, const std::uint64_t* digit_words,
                                                   std::size_t begin, std::size_t length) {
    const Mask inside = length >= 64 ? Mask{~0ULL, (1ULL << (length - 64)) - 1} : Mask{(1ULL << length) - 1, 0};
    const Mask blanks{bits_at(blank_words, begin), bits_at(blank_words, begin + 64)};
    const Mask digits{bits_at(digit_words, begin), bits_at(digit_words, begin + 64)};
    return {{(blanks.low & inside.low) | ~inside.low, (blanks.high & inside.high) | ~inside.high}, digits & inside};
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
[[gnu::always_inline]] inline void positions_of_14(Mask mask, int* at) {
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

// The runs of the line text[0, length), from its masks; text must be
// readable 8 bytes past the line.
[[gnu::always_inline]] inline bool read_runs(const LineMasks& masks, const char* text, FrameLine& line) {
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
        const auto magnitude =
            static_cast<std::int32_t>(value_of_digits(load8(text + digits_at[pair]), digit_count[pair]));
        return text[digits_at[pair] - 1] == '-' ? -magnitude : magnitude;
    };
    line.frame = number(0);
    line.statistic = number(4);
    return true;
}

// Marks data[0, length) into word arrays of `room` words; the two words
// after the data's last are cleared.
void mark(const char* data, std::size_t length, std::uint64_t* blank_words, std::uint64_t* digit_words,
          std::uint64_t* line_end_words, std::size_t room) {
    const __m128i space = _mm_set1_epi8(' '), line_end = _mm_set1_epi8('\n');
    const __m128i below_tab = _mm_set1_epi8('\t' - 1), past_cr = _mm_set1_epi8('\r' + 1);
    const __m128i below_zero = _mm_set1_epi8('0' - 1), past_nine = _mm_set1_epi8('9' + 1);
    const std::size_t words = (length + 63) / 64;
    for (std::size_t word = 0; word < words; ++word) {
        std::uint64_t blanks = 0, digits = 0, line_ends = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + word * 64 + part * 16));
            // Tab to CR without the line end (signed compares: bytes from 0x80
            // count as negative and fall outside).
            const __m128i is_line_end = _mm_cmpeq_epi8(chunk, line_end);
            const __m128i controls = _mm_and_si128(_mm_cmpgt_epi8(chunk, below_tab), _mm_cmplt_epi8(chunk, past_cr));
            const __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(chunk, space), _mm_andnot_si128(is_line_end, controls));
            const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(chunk, below_zero), _mm_cmplt_epi8(chunk, past_nine));
            const int shift = part * 16;
            blanks |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(blank))) << shift;
            digits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(digit))) << shift;
            line_ends |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(is_line_end))) << shift;
        }
        blank_words[word] = blanks;
        digit_words[word] = digits;
        line_end_words[word] = line_ends;
    }
    // The characters past the data are nothing: no line end is found there.
    if (length % 64 != 0) line_end_words[words - 1] &= (1ULL << (length % 64)) - 1;
    for (std::size_t word = words; word < words + 2 && word < room; ++word)
        blank_words[word] = digit_words[word] = line_end_words[word] = 0;
}

}  // namespace

void mark_buffer(const char* data, std::size_t length, BufferMasks& masks) {
    mark(data, length, masks.blanks, masks.digits, masks.line_ends, BufferMasks::kWords);
    masks.marked = length;
}

std::size_t next_line_end(const BufferMasks& masks, const char*, std::size_t from, std::size_t to) {
    if (from >= to) return to;
    std::size_t word = from / 64;
    std::uint64_t bits = masks.line_ends[word] & (~0ULL << (from % 64));
    for (;;) {
        if (bits != 0) {
            const std::size_t at = word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
            return at < to ? at : to;
        }
        if (++word * 64 >= to) return to;
        bits = masks.line_ends[word];
    }
}

bool read_common_frame_line(const BufferMasks& masks, const char* data, std::size_t begin, std::size_t end,
                            FrameLine& line) {
    if (end - begin > kLongestLine) return false;
    return read_runs(line_masks(masks.blanks, masks.digits, begin, end - begin), data + begin, line);
}

bool read_common_frame_line(const char* begin, const char* end, FrameLine& line) {
    const std::size_t length = static_cast<std::size_t>(end - begin);
    if (length > kLongestLine) return false;
    // A copy with room behind it for the sixteen-character loads and the
    // eight-character number reads, and masks of two words and the two after.
    char copy[kLongestLine + 1 + 16] = {};
    std::memcpy(copy, begin, length);
    std::uint64_t blanks[4], digits[4], line_ends[4];
    mark(copy, length, blanks, digits, line_ends, 4);
    return read_runs(line_masks(blanks, digits, 0, length), copy, line);
}

#else

void mark_buffer(const char*, std::size_t length, BufferMasks& masks) { masks.marked = length; }

std::size_t next_line_end(const BufferMasks&, const char* data, std::size_t from, std::size_t to) {
    const void* found = std::memchr(data + from, '\n', to - from);
    return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : to;
}

bool read_common_frame_line(const BufferMasks&, const char*, std::size_t, std::size_t, FrameLine&) { return false; }

bool read_common_frame_line(const char*, const char*, FrameLine&) { return false; }

#endif

}  // namespace credits
