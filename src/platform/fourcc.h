// Four-character codes of RIFF files and of the Windows multimedia APIs.
#ifndef CONVKIT_PLATFORM_FOURCC_H
#define CONVKIT_PLATFORM_FOURCC_H

#include <cstdint>

namespace platform {

// The code as RIFF stores it, the first character in the low byte: so
// fourcc("movi") equals the little-endian 32-bit word of the bytes "movi",
// and fourcc("vidc") is ICTYPE_VIDEO.
constexpr std::uint32_t fourcc(const char (&code)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])) << 24;
}

}  // namespace platform

#endif
