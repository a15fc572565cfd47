// The quick reading of the common frame line: up to 127 characters, every
// pair and mark set off by whitespace, so that the line is exactly fourteen
// runs of non-blank characters (label, number and mark, label, ...), and
// unsigned numbers of eight digits at most. Bit masks of the whole read buffer
// (blanks, digits, line ends, commas) are made sixteen characters at a
// time (SSE2), and each line is checked from them with word operations on
// all of its runs at once, instead of character by character.
//
// It accepts only lines that the full reading (parse_frame_line) accepts,
// with the same numbers; whatever it cannot decide it leaves to that reading.
// Builds without SSE2 (the 32-bit Windows DLL, built for plain i686) have no
// quick reading: there line ends are found with memchr and every line is read
// the full way.
#ifndef CONVKIT_CREDITS_FRAME_LINE_MASKS_H
#define CONVKIT_CREDITS_FRAME_LINE_MASKS_H

#include <cstddef>
#include <cstdint>

#include "credits/frame_line.h"

namespace credits {

// One bit per character of a read buffer, for each kind of character that
// the quick reading tells apart.
struct BufferMasks {
    static constexpr std::size_t kMarkedBytes = 64 * 1024;
#if defined(__SSE2__)
    // Two words more than the characters need: a line's masks are read as
    // 128 bits from wherever it starts.
    static constexpr std::size_t kWords = kMarkedBytes / 64 + 3;
#else
    static constexpr std::size_t kWords = 1;  // nothing is marked; the reader's stack stays small
#endif
    enum Kind { kBlanks, kDigits, kLineEnds, kCommas, kKinds };  // blanks: space, tab, CR, VT, FF
    std::uint64_t words[kKinds][kWords];
    std::size_t marked = 0;  // the masks hold characters [0, marked)
};

// Marks data[0, length) (length at most kMarkedBytes); data must be readable
// up to 16 bytes past length, whatever those bytes hold.
void mark_buffer(const char* data, std::size_t length, BufferMasks& masks);

// The position of the first line end in data[from, to), or `to`; the masks
// hold at least [0, to).
std::size_t next_line_end(const BufferMasks& masks, const char* data, std::size_t from, std::size_t to);

// True, with `line` filled, when data[begin, end) (a line of the marked data)
// is a frame line of the common shape. False when it is not, or is longer, or
// has a signed number or one of nine digits or more: the caller then reads it
// the full way.
bool read_common_frame_line(const BufferMasks& masks, const char* data, std::size_t begin, std::size_t end,
                            FrameLine& line);

// The same for a line anywhere in memory (it is copied first).
bool read_common_frame_line(const char* begin, const char* end, FrameLine& line);

}  // namespace credits

#endif
