// The published wave format record (WAVEFORMATEX) as the AC-3 code fills
// and writes it.
#ifndef CONVKIT_AC3_WAVE_FORMAT_H
#define CONVKIT_AC3_WAVE_FORMAT_H

#include <cstddef>
#include <cstdint>

namespace ac3 {

// Wave format tag of AC-3 data.
constexpr std::uint16_t kWaveFormatAc3 = 0x2000;

struct WAVEFORMATEX {
    std::uint16_t wFormatTag;
    std::uint16_t nChannels;
    std::uint32_t nSamplesPerSec;
    std::uint32_t nAvgBytesPerSec;
    std::uint16_t nBlockAlign;
    std::uint16_t wBitsPerSample;
    std::uint16_t cbSize;
};

// Its size in a file: packed, little-endian.
constexpr std::size_t kWaveFormatSize = 18;

// Writes `format` as its 18 packed little-endian bytes.
void put_wave_format(std::uint8_t* out, const WAVEFORMATEX& format);

}  // namespace ac3

#endif
