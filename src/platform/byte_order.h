// Fixed-width fields in byte buffers and four-character codes: the one set
// of byte helpers for every format convkit reads or writes. Callers check
// that the bytes are there.
#ifndef CONVKIT_PLATFORM_BYTE_ORDER_H
#define CONVKIT_PLATFORM_BYTE_ORDER_H

#include <cstdint>

namespace platform {

constexpr std::uint16_t read_le16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

constexpr std::uint32_t read_le32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

constexpr std::uint64_t read_le64(const std::uint8_t* bytes) {
    return static_cast<std::uint64_t>(read_le32(bytes)) | static_cast<std::uint64_t>(read_le32(bytes + 4)) << 32;
}

// Big-endian: the AC-3 bit stream, and the order the Ogg checksum reads.
constexpr std::uint32_t read_be32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

inline void put_le16(std::uint8_t* out, std::uint16_t value) {
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void put_le32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void put_le64(std::uint8_t* out, std::uint64_t value) {
    put_le32(out, static_cast<std::uint32_t>(value));
    put_le32(out + 4, static_cast<std::uint32_t>(value >> 32));
}

// The code as RIFF stores it, the first character in the low byte: so
// fourcc("movi") equals read_le32 of the bytes "movi", and fourcc("vidc")
// is ICTYPE_VIDEO.
constexpr std::uint32_t fourcc(const char (&code)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])) << 24;
}

// Stores the four characters of `code` as they stand ("RIFF" at out[0..3]).
inline void put_fourcc(std::uint8_t* out, const char (&code)[5]) { put_le32(out, fourcc(code)); }

}  // namespace platform

#endif
