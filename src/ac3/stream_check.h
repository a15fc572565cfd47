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

// E-AC-3 when, within the first 64 KiB, a syncframe with a bsid of 11 to 16
// (E-AC-3 keeps it where AC-3 has it) is followed at its frame size by
// another, or is the whole file; otherwise GetAc3Info decides.
StreamCheck check_stream(const char* name);

// Whether the first `size` bytes of a stream hold a syncframe where the
// probe's search would take one (at most kSearchLimitBytes in), with the
// whole frame and the sync word after it among them: what a caller that
// reads a pipe judges before it copies more of it.
bool head_holds_stream(const std::uint8_t* head, std::size_t size);

}  // namespace ac3

#endif
