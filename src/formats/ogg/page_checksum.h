// The Ogg page checksum: CRC-32 with the polynomial 0x04C11DB7, not
// reflected, starting from 0 and not inverted at the end, over the whole
// page with its checksum field zero. A writer of large pages spends most
// of its time here, so on x86 processors with carry-less multiplication
// it folds 64 bytes at a time (256 where it multiplies 512-bit registers,
// VPCLMULQDQ with AVX-512, in 64-bit POSIX builds); elsewhere it takes
// eight bytes a step from tables. All give the same value for any bytes.
#ifndef CONVKIT_FORMATS_OGG_PAGE_CHECKSUM_H
#define CONVKIT_FORMATS_OGG_PAGE_CHECKSUM_H

#include <cstddef>
#include <cstdint>

namespace formats::ogg {

// The checksum of `size` bytes following those that gave `crc`.
std::uint32_t page_crc(std::uint32_t crc, const unsigned char* data, std::size_t size);

// The same, a byte at a time from one table: the definition the fast
// forms are held to.
std::uint32_t page_crc_bytewise(std::uint32_t crc, const unsigned char* data, std::size_t size);

// Writes the checksum of the page made of `header` (its checksum field is
// overwritten) and `body` into the header, as libogg's
// ogg_page_checksum_set does.
void set_page_checksum(unsigned char* header, std::size_t header_size, const unsigned char* body,
                       std::size_t body_size);

}  // namespace formats::ogg

#endif
