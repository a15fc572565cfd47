#include "credits/frame_line_masks.h"

#include <cstring>
#include <initializer_list>

#include "credits/digits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define CONVKIT_FRAME_LINE_MASKS 1
#endif

namespace credits {

#if CONVKIT_FRAME_LINE_MASKS

namespace {

using Kind = BufferMasks::Kind;
constexpr std::size_t kLongestLine = 127;  // the run ends need one bit past the line

// One bit per character of a line, in two words: characters 0-63, 64-127.
struct Mask {
    std::uint64_t low, high;
};

inline Mask operator&(Mask a, Mask b) { return {a.low & b.low, a.high & b.high}; }
inline Mask operator~(Mask a) { return {~a.low, ~a.high}; }
inline bool none(Mask a) { return (a.low | a.high) == 0; }
// Bit i moves to i + 1, or to i - n.
inline Mask up1(Mask a) { return {a.low << 1, (a.high << 1) | (a.low >> 63)}; }
inline Mask down(Mask a, int n) { return {(a.low >> n) | (a.high << (64 - n)), a.high >> n}; }
inline Mask lowest(Mask a) { return a.low != 0 ? Mask{a.low & (~a.low + 1), 0} : Mask{0, a.high & (~a.high + 1)}; }
inline Mask highest(Mask a) {
    return a.high != 0 ? Mask{0, 1ULL << (63 - __builtin_clzll(a.high))}
                       : Mask{a.low != 0 ? 1ULL << (63 - __builtin_clzll(a.low)) : 0, 0};
}
inline Mask without_lowest(Mask a) {
    return a.low != 0 ? Mask{a.low & (a.low - 1), a.high} : Mask{0, a.high & (a.high - 1)};
}
inline int position(Mask single) {
    return single.low != 0 ? __builtin_ctzll(single.low) : 64 + __builtin_ctzll(single.high);
}

// Bit i: the parity of the bits at or below i.
inline Mask prefix_parity(Mask a) {
    for (int shift = 1; shift < 64; shift *= 2) {
        a.low ^= a.low << shift;
        a.high ^= a.high << shift;
    }
    if (a.low >> 63) a.high = ~a.high;
    return a;
}

// Bits set in a word, without the POPCNT instruction that the baseline lacks.
inline int bit_count(std::uint64_t word) {
    word = word - ((word >> 1) & 0x5555555555555555ULL);
    word = (word & 0x3333333333333333ULL) + ((word >> 2) & 0x3333333333333333ULL);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((word * 0x0101010101010101ULL) >> 56);
}

// The 64 bits of `words` from bit `at` on.
inline std::uint64_t bits_at(const std::uint64_t* words, std::size_t at) {
    const std::size_t word = at / 64, shift = at % 64;
    return shift == 0 ? words[word] : (words[word] >> shift) | (words[word + 1] << (64 - shift));
}

// The masks of one line of `length` characters starting at bit `begin`;
// bits past the line are cleared.
struct LineMasks {
    Mask kinds[BufferMasks::kKinds];
    Mask inside;  // the line's characters
};

template <std::size_t kRow>
[[gnu::always_inline]] inline LineMasks line_masks(const std::uint64_t (*words)[kRow], std::size_t begin,
                                                   std::size_t length) {
    const Mask inside = length >= 64 ? Mask{~0ULL, (1ULL << (length - 64)) - 1} : Mask{(1ULL << length) - 1, 0};
    LineMasks line;
    for (int kind = 0; kind < BufferMasks::kKinds; ++kind)
        line.kinds[kind] = Mask{bits_at(words[kind], begin), bits_at(words[kind], begin + 64)} & inside;
    line.inside = inside;
    return line;
}

// The number of the digits text[start, stop), one to eight of them.
inline std::int32_t number_at(const char* text, int start, int stop) {
    return static_cast<std::int32_t>(value_of_digits(load8(text + start), stop - start));
}

// The checks of the common shape on one line, all runs at once; text must be
// readable 8 bytes past the line.
[[gnu::always_inline]] inline bool read_runs(const LineMasks& masks, const char* text, FrameLine& line) {
    const Mask digits = masks.kinds[Kind::kDigits];
    const Mask filled = ~masks.kinds[Kind::kBlanks] & masks.inside;
    const Mask starts = filled & ~up1(filled);
    if (bit_count(starts.low) + bit_count(starts.high) != 14) return false;
    const Mask lasts = filled & ~down(filled, 1);  // a run's last character
    // Runs alternate label, number: the number runs are the even ones, counting from 1.
    const Mask label_runs = prefix_parity(starts);
    const Mask numbers = filled & ~label_runs;
    const Mask number_starts = starts & ~label_runs, number_lasts = lasts & ~label_runs;
    const Mask first_last = lowest(number_lasts), seventh_last = highest(number_lasts);
    // Inside a number run only digits; at its start a digit (a sign is left to
    // the full reading); at its end the colon (first), a comma (second to
    // sixth) or a digit (seventh).
    const Mask number_digits = numbers & digits;
    Mask nine = number_digits;
    for (int shift : {1, 2, 4}) nine = nine & down(nine, shift);
    nine = nine & down(number_digits, 8);  // nine digits in a row: left to the full reading too
    const bool common = none(numbers & ~number_starts & ~number_lasts & ~digits) && none(number_starts & ~digits) &&
                        text[position(first_last)] == ':' &&
                        none(number_lasts & ~first_last & ~seventh_last & ~masks.kinds[Kind::kCommas]) &&
                        none(seventh_last & ~digits) && none(nine);
    if (!common) return false;
    // The frame number is the first number, the statistic the fifth; both end at their marks.
    Mask fifth_start = number_starts, fifth_last = number_lasts;
    for (int skip = 0; skip < 4; ++skip) {
        fifth_start = without_lowest(fifth_start);
        fifth_last = without_lowest(fifth_last);
    }
    line.frame = number_at(text, position(lowest(number_starts)), position(first_last));
    line.statistic = number_at(text, position(lowest(fifth_start)), position(lowest(fifth_last)));
    return true;
}

// Marks data[0, length) into the word arrays, one row of kRow words for each
// kind; the two words after the data's last are cleared.
template <std::size_t kRow>
void mark(const char* data, std::size_t length, std::uint64_t (*words)[kRow]) {
    const __m128i space = _mm_set1_epi8(' '), line_end = _mm_set1_epi8('\n');
    const __m128i below_tab = _mm_set1_epi8('\t' - 1), past_cr = _mm_set1_epi8('\r' + 1);
    const __m128i below_zero = _mm_set1_epi8('0' - 1), past_nine = _mm_set1_epi8('9' + 1);
    const __m128i comma = _mm_set1_epi8(',');
    const std::size_t count = (length + 63) / 64;
    for (std::size_t word = 0; word < count; ++word) {
        std::uint64_t blanks = 0, digits = 0, line_ends = 0, commas = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + word * 64 + part * 16));
            // Tab to CR without the line end (signed compares: bytes from 0x80
            // count as negative and fall outside).
            const __m128i is_line_end = _mm_cmpeq_epi8(chunk, line_end);
            const __m128i controls = _mm_and_si128(_mm_cmpgt_epi8(chunk, below_tab), _mm_cmplt_epi8(chunk, past_cr));
            const auto bits_of = [part](__m128i marks) {
                return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(marks))) << (part * 16);
            };
            blanks |= bits_of(_mm_or_si128(_mm_cmpeq_epi8(chunk, space), _mm_andnot_si128(is_line_end, controls)));
            digits |= bits_of(_mm_and_si128(_mm_cmpgt_epi8(chunk, below_zero), _mm_cmplt_epi8(chunk, past_nine)));
            line_ends |= bits_of(is_line_end);
            commas |= bits_of(_mm_cmpeq_epi8(chunk, comma));
        }
        words[Kind::kBlanks][word] = blanks;
        words[Kind::kDigits][word] = digits;
        words[Kind::kLineEnds][word] = line_ends;
        words[Kind::kCommas][word] = commas;
    }
    // The characters past the data are nothing: no line end is found there.
    if (length % 64 != 0) words[Kind::kLineEnds][count - 1] &= (1ULL << (length % 64)) - 1;
    for (std::size_t word = count; word < count + 2 && word < kRow; ++word)
        for (int kind = 0; kind < BufferMasks::kKinds; ++kind) words[kind][word] = 0;
}

}  // namespace

void mark_buffer(const char* data, std::size_t length, BufferMasks& masks) {
    mark(data, length, masks.words);
    masks.marked = length;
}

std::size_t next_line_end(const BufferMasks& masks, const char*, std::size_t from, std::size_t to) {
    if (from >= to) return to;
    const std::uint64_t* line_ends = masks.words[Kind::kLineEnds];
    std::size_t word = from / 64;
    std::uint64_t bits = line_ends[word] & (~0ULL << (from % 64));
    for (;;) {
        if (bits != 0) {
            const std::size_t at = word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
            return at < to ? at : to;
        }
        if (++word * 64 >= to) return to;
        bits = line_ends[word];
    }
}

bool read_common_frame_line(const BufferMasks& masks, const char* data, std::size_t begin, std::size_t end,
                            FrameLine& line) {
    if (end - begin > kLongestLine) return false;
    return read_runs(line_masks(masks.words, begin, end - begin), data + begin, line);
}

bool read_common_frame_line(const char* begin, const char* end, FrameLine& line) {
    const std::size_t length = static_cast<std::size_t>(end - begin);
    if (length > kLongestLine) return false;
    // A copy with room behind it for the sixteen-character loads and the
    // eight-character number reads, and masks of two words and the two after.
    char copy[kLongestLine + 1 + 16] = {};
    std::memcpy(copy, begin, length);
    std::uint64_t words[BufferMasks::kKinds][4];
    mark(copy, length, words);
    return read_runs(line_masks(words, 0, length), copy, line);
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
