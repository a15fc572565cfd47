/*
 * Computes a page's CRC-32 without changing the page, running one register over the header and
 * then the body, a byte at a time, through a table built at compile time.
 */
#include "formats/ogg/page_fields.h"

#include <array>

namespace formats::ogg {
namespace {

constexpr std::array<std::uint32_t, 256> make_crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        // The CRC is not reflected, so the byte enters at the top; entry 1 comes out as the
        // polynomial itself.
        std::uint32_t r = i << 24;
        for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04C11DB7u : r << 1;
        table[i] = r;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = make_crc_table();

std::uint32_t crc_update(std::uint32_t crc, unsigned char byte) {
    return (crc << 8) ^ kCrcTable[((crc >> 24) ^ byte) & 0xFF];
}

}  // namespace

std::uint32_t page_checksum(const unsigned char* header, std::size_t header_length, const unsigned char* body,
                            std::size_t body_length) {
    std::uint32_t crc = 0;
    // Bytes 22 to 25 hold the stored checksum and count as zero.
    for (std::size_t i = 0; i < header_length; ++i) crc = crc_update(crc, i >= 22 && i < 26 ? 0 : header[i]);
    for (std::size_t i = 0; i < body_length; ++i) crc = crc_update(crc, body[i]);
    return crc;
}

}  // namespace formats::ogg
