// Little-endian fields and four-character codes of RIFF files.
#ifndef CONVKIT_FORMATS_RIFF_BYTE_ORDER_H
#define CONVKIT_FORMATS_RIFF_BYTE_ORDER_H

#include <cstdint>

#include "platform/fourcc.h"

namespace formats::riff {

using platform::fourcc;

// Builds 16-, 32- and 64-bit integers from bytes stored low byte first, so the result depends on
// neither the host's byte order nor the pointer's alignment; the 64-bit read joins two 32-bit
// ones.
inline std::uint16_t read_le16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t read_le32(const std::uint8_t* bytes) {
    // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would
    // overflow int.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

inline std::uint64_t read_le64(const std::uint8_t* bytes) {
    return static_cast<std::uint64_t>(read_le32(bytes)) | static_cast<std::uint64_t>(read_le32(bytes + 4)) << 32;
}

}  // namespace formats::riff

#endif
