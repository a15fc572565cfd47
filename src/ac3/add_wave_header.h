// The wrap behind AddWaveHeaderToAc3, with its outcome: the export has no
// way to report one, the tool tells its user.
#ifndef CONVKIT_AC3_ADD_WAVE_HEADER_H
#define CONVKIT_AC3_ADD_WAVE_HEADER_H

#include <array>
#include <cstdint>
#include <optional>

#include "ac3/wave_header.h"
#include "convkit/convkit.h"

namespace ac3 {

using WaveHeader = std::array<std::uint8_t, kWaveHeaderSize>;

// Writes `output`: the header made from `info` (or, when it is null, from
// the source's probe), then the whole source. Returns the header written,
// or nothing when the source cannot be read, `output` names it, or the
// output cannot be opened or written; a file named `output` then keeps what
// it held, and none is created (a device or a pipe gets what was written).
std::optional<WaveHeader> add_wave_header(const char* source, const char* output, const AC3_INFO* info);

}  // namespace ac3

#endif
