// The probe's search for the next AC-3 sync word.
#ifndef CONVKIT_AC3_SYNC_SEARCH_H
#define CONVKIT_AC3_SYNC_SEARCH_H

#include <cstdint>

#include "ac3/bit_reader.h"

namespace ac3 {

// Moves `reader` just past the next sync word, at any bit offset, that opens
// a real syncframe, and sets its bits_read to 16; false when there is none.
//
// A 0x0B77 pattern counts only where a syncframe really begins: its fscod is
// not the reserved 3, its frmsizecod is below 38, and the next sync word
// stands exactly one frame later (words per syncframe for that fscod) or the
// input ends before one could. Compressed audio data holds the pattern often:
// ffmpeg's 5.1 streams at 384 kbit/s and 32 kHz, for one, can carry two in
// their first syncframe, and the third pattern is then not a syncframe's.
//
// The result is that of a search shifting one bit at a time into a 16-bit
// window from the reader's position: once such a search has taken 32 single
// steps it gives up at the end of the input, also when the last bit completes
// the sync word, and when the stream cannot tell its position (a pipe).
//
// It also gives up when the sync word would begin more than kSearchLimitBytes
// after the reader's position: a stream holds one at least every 3840 bytes
// (the longest syncframe), so only what stands before a stream (a header or
// tag of another writer, a damaged start) can be longer, and 4 MiB is a
// thousand longest frames of it. Without the bound a device that never ends
// (/dev/zero) would be searched for ever.
constexpr std::int64_t kSearchLimitBytes = std::int64_t{4} << 20;
bool find_sync_word(BitReader& reader);

// Whether the syncframe whose sync word `reader` has just passed ends within
// the input. Its last word may lie in the input's last 1 to 3 bytes, which the
// reader never delivers; a frame that runs on further was cut short, or its
// sync word is a pattern in the last bytes of other data (three
// 0B77 0000 0040 at the end of any file read as a 32 kbit/s stream).
bool syncframe_ends_within_input(BitReader& reader);

}  // namespace ac3

#endif
