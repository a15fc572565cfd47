// The quick reading of the common frame line: up to 127 characters, every
// pair and mark set off by whitespace, so that the line is exactly fourteen
// runs of non-blank characters (label, number and mark, label, ...). Bit
// masks of the whole line's blanks and digits are made sixteen characters at
// a time, and the runs are checked from the masks, all of them at once,
// instead of character by character.
//
// It accepts only lines that the full reading (parse_frame_line) accepts, with
// the same numbers; whatever it cannot decide it leaves to that reading.
#ifndef CONVKIT_CREDITS_FRAME_LINE_MASKS_H
#define CONVKIT_CREDITS_FRAME_LINE_MASKS_H

#include "credits/log_reader.h"

namespace credits {

// Builds without SSE2 (the 32-bit Windows DLL, built for plain i686) have no
// quick reading: there every line is read the full way.
// True, with `line` filled, when the line is a frame line of the common
// shape. False when it is not, or is longer, or has a number of nine digits
// or more: the caller then reads it the full way. `room_behind` says that
// the 16 bytes after `end` may be read (their contents do not matter).
bool read_common_frame_line(const char* begin, const char* end, bool room_behind, FrameLine& line);

}  // namespace credits

#endif
