/*
 * Converts stream format records between their packed little-endian bytes and structs, field by
 * field at fixed offsets, so neither struct padding nor host byte order matters. Both readers
 * first pad a copy of the input with zeros to the full record, which lets them read every field
 * without a length check.
 */
#include "formats/riff/wave_format.h"

#include <algorithm>

#include "platform/byte_order.h"

namespace formats::riff {

using platform::read_le16;
using platform::read_le32;

namespace {

// The stored bytes, zero-filled to `size`.
std::vector<std::uint8_t> at_least(const std::vector<std::uint8_t>& stored, std::size_t size) {
    // Takes the larger size, so that a record with extra bytes behind it still fits the copy
    // below.
    std::vector<std::uint8_t> bytes(std::max(stored.size(), size), 0);
    std::copy(stored.begin(), stored.end(), bytes.begin());
    return bytes;
}

}  // namespace

// Needs room for 18 bytes at out; cbSize is written as given, and the extra bytes it counts are
// not.
void put_wave_format(std::uint8_t* out, const WAVEFORMATEX& format) {
    platform::put_le16(out + 0, format.wFormatTag);
    platform::put_le16(out + 2, format.nChannels);
    platform::put_le32(out + 4, format.nSamplesPerSec);
    platform::put_le32(out + 8, format.nAvgBytesPerSec);
    platform::put_le16(out + 12, format.nBlockAlign);
    platform::put_le16(out + 14, format.wBitsPerSample);
    platform::put_le16(out + 16, format.cbSize);
}

WAVEFORMATEX read_wave_format(const std::vector<std::uint8_t>& stored) {
    const std::vector<std::uint8_t> b = at_least(stored, kWaveFormatSize);
    return WAVEFORMATEX{read_le16(&b[0]),  read_le16(&b[2]),  read_le32(&b[4]), read_le32(&b[8]),
                        read_le16(&b[12]), read_le16(&b[14]), read_le16(&b[16])};
}

BITMAPINFOHEADER read_bitmap_info_header(const std::vector<std::uint8_t>& stored) {
    const std::vector<std::uint8_t> b = at_least(stored, 40);
    // Reinterprets the 32 bits as signed: stored FF FF FF FF becomes -1.
    const auto signed32 = [&](std::size_t at) { return static_cast<std::int32_t>(read_le32(&b[at])); };
    return BITMAPINFOHEADER{read_le32(&b[0]),  signed32(4),      signed32(8),      read_le16(&b[12]),
                            read_le16(&b[14]), read_le32(&b[16]), read_le32(&b[20]), signed32(24),
                            signed32(28),      read_le32(&b[32]), read_le32(&b[36])};
}

}  // namespace formats::riff
