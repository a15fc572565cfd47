/*
 * Stores a wave format field by field at fixed offsets, so that neither struct padding nor host
 * byte order reaches the 18 bytes `out` must hold.
 */
#include "ac3/wave_format.h"

#include "platform/byte_order.h"

namespace ac3 {

using platform::put_le16;
using platform::put_le32;

void put_wave_format(std::uint8_t* out, const WAVEFORMATEX& format) {
    put_le16(out + 0, format.wFormatTag);
    put_le16(out + 2, format.nChannels);
    put_le32(out + 4, format.nSamplesPerSec);
    put_le32(out + 8, format.nAvgBytesPerSec);
    put_le16(out + 12, format.nBlockAlign);
    put_le16(out + 14, format.wBitsPerSample);
    put_le16(out + 16, format.cbSize);
}

}  // namespace ac3
