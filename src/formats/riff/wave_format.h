// The published records of a RIFF stream format (strf, the WAVE fmt chunk):
// WAVEFORMATEX and BITMAPINFOHEADER with their fields, packed and
// little-endian in the file.
#ifndef CONVKIT_FORMATS_RIFF_WAVE_FORMAT_H
#define CONVKIT_FORMATS_RIFF_WAVE_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace formats::riff {

struct WAVEFORMATEX {
    std::uint16_t wFormatTag;
    std::uint16_t nChannels;
    std::uint32_t nSamplesPerSec;
    std::uint32_t nAvgBytesPerSec;
    std::uint16_t nBlockAlign;
    std::uint16_t wBitsPerSample;
    std::uint16_t cbSize;
};

// Its size in a file.
constexpr std::size_t kWaveFormatSize = 18;

// Writes `format` as its 18 bytes.
void put_wave_format(std::uint8_t* out, const WAVEFORMATEX& format);
// Reads a stored format; the fields that a short one (PCMWAVEFORMAT, 16
// bytes) leaves out read as 0.
WAVEFORMATEX read_wave_format(const std::vector<std::uint8_t>& stored);

struct BITMAPINFOHEADER {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;  // negative for a top-down image
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};

// Reads a stored video format; fields past a short one's end read as 0.
BITMAPINFOHEADER read_bitmap_info_header(const std::vector<std::uint8_t>& stored);

}  // namespace formats::riff

#endif
