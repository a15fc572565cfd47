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

// The format tags of the codecs the muxer carries, and of float samples.
constexpr std::uint16_t kWaveFormatPcm = 0x0001;
constexpr std::uint16_t kWaveFormatFloat = 0x0003;
constexpr std::uint16_t kWaveFormatMp3 = 0x0055;
constexpr std::uint16_t kWaveFormatAc3 = 0x2000;

// WAVE_FORMAT_EXTENSIBLE: the codec is named by the SubFormat GUID of the
// WAVEFORMATEXTENSIBLE behind the WAVEFORMATEX (cbSize 22: valid bits a
// sample, the channel mask, then the GUID). ffmpeg writes it for PCM or
// AC-3 of more than two channels and for PCM of more than 16 bits.
constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;
constexpr std::size_t kWaveFormatExtensibleSize = kWaveFormatSize + 22;

// Writes `format` as its 18 bytes.
void put_wave_format(std::uint8_t* out, const WAVEFORMATEX& format);
// Reads a stored format; the fields that a short one (PCMWAVEFORMAT, 16
// bytes) leaves out read as 0.
WAVEFORMATEX read_wave_format(const std::vector<std::uint8_t>& stored);
// The format tag that names a stored format's codec: wFormatTag, or for
// WAVE_FORMAT_EXTENSIBLE the tag its SubFormat carries (the GUIDs
// {TTTT0000-0000-0010-8000-00AA00389B71} of the KSDATAFORMAT_SUBTYPE family,
// TTTT the tag: PCM, IEEE float, AC-3…). kWaveFormatExtensible when the
// extension is cut short or its GUID is of no tag.
std::uint16_t read_codec_format_tag(const std::vector<std::uint8_t>& stored);

// A format tag's codec: a short id as ffprobe names it ("ac3") and a name
// for messages ("AC-3").
struct WaveCodec {
    std::uint16_t tag;
    const char* id;
    const char* name;
};
// The codec of `tag`, null for a tag outside the table of those one meets
// in AVI, WAVE and OGM files.
const WaveCodec* find_wave_codec(std::uint16_t tag);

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
