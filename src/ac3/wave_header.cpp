#include "ac3/wave_header.h"

#include "ac3/wave_format.h"
#include "platform/byte_order.h"

namespace ac3 {

namespace {

using platform::put_fourcc;
using platform::put_le32;

// Bytes that the header and the data chunk add to the source: the RIFF size
// counts everything after its own field.
constexpr std::int64_t kRiffOverhead = kWaveHeaderSize - 8;
constexpr std::int64_t kDataOverhead = 2;  // the two zero bytes before the stream

}  // namespace

std::array<std::uint8_t, kWaveHeaderSize> wave_header(std::int64_t source_length, std::int32_t channels,
                                                      std::int32_t bitrate) {
    const bool describable = source_length >= 0 && source_length + kRiffOverhead <= 0xFFFFFFFFll;
    const std::uint32_t riff_size =
        describable ? static_cast<std::uint32_t>(source_length + kRiffOverhead) : kUnknownSize;
    const std::uint32_t data_size =
        describable ? static_cast<std::uint32_t>(source_length + kDataOverhead) : kUnknownSize;

    WAVEFORMATEX format;
    format.wFormatTag = kWaveFormatAc3;
    format.nChannels = static_cast<std::uint16_t>(channels);
    format.nSamplesPerSec = 48000;
    // Truncating division first, as hosts compute it; the product wraps in
    // 32 bits for absurd rates rather than overflowing.
    format.nAvgBytesPerSec = static_cast<std::uint32_t>(static_cast<std::int64_t>(bitrate / 8) * 1000);
    format.nBlockAlign = 16;
    format.wBitsPerSample = 0;
    format.cbSize = 0;

    std::array<std::uint8_t, kWaveHeaderSize> header{};
    put_fourcc(&header[0], "RIFF");
    put_le32(&header[4], riff_size);
    put_fourcc(&header[8], "WAVE");
    put_fourcc(&header[12], "fmt ");
    put_le32(&header[16], kWaveFormatSize);
    put_wave_format(&header[20], format);
    put_fourcc(&header[38], "data");
    put_le32(&header[42], data_size);
    // header[46..47] stay zero: they open the data chunk.
    return header;
}

}  // namespace ac3
