// Little-endian stores for the RIFF/WAVE header.
#ifndef CONVKIT_AC3_LITTLE_ENDIAN_H
#define CONVKIT_AC3_LITTLE_ENDIAN_H

#include <cstdint>

namespace ac3 {

// The low byte goes first, whatever the host's byte order: 0x2000 becomes 00 20.
inline void put_le16(std::uint8_t* out, std::uint16_t value) {
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

// Byte i takes bits 8i to 8i + 7: 48000 (0xBB80) becomes 80 BB 00 00.
inline void put_le32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace ac3

#endif
