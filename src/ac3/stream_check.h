// What a file holds, for callers that can report more than GetAc3Info's
// 1 or 0: an AC-3 stream, an Enhanced AC-3 (E-AC-3) one, which the probe
// does not read, or neither.
#ifndef CONVKIT_AC3_STREAM_CHECK_H
#define CONVKIT_AC3_STREAM_CHECK_H

#include <cstddef>
#include <cstdint>

#include "convkit/convkit.h"

namespace ac3 {

enum class StreamKind {
    ac3,           // `info` holds GetAc3Info's answer
    enhanced_ac3,  // syncframes with a bsid above 10 open the file
    none,
    unopened,      // the file cannot be opened for reading
};

struct StreamCheck {
    StreamKind kind = StreamKind::none;
    AC3_INFO info{};
};

StreamCheck check_stream(const char* name);

// Whether `bytes` (the start of a file of `file_size` bytes) hold, at a byte
// offset, an E-AC-3 syncframe whose frame size leads to the next one, or to
// the end of the file. Its bsid, 11 to 16, stands where AC-3's does (A/52
// Annex E), and its frame size is (frmsiz + 1) 16-bit words.
bool opens_enhanced_ac3(const std::uint8_t* bytes, std::size_t count, std::uint64_t file_size);

}  // namespace ac3

#endif
