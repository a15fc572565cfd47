// The format tags of WAVEFORMATEX (wFormatTag) that convkit reads or names,
// as Microsoft registers them, in one table; and the subformat GUIDs of
// WAVE_FORMAT_EXTENSIBLE, which carry a format tag in their first bytes.
#ifndef CONVKIT_FORMATS_WAVE_WAVE_TAGS_H
#define CONVKIT_FORMATS_WAVE_WAVE_TAGS_H

#include <cstdint>

namespace formats::wave {

constexpr std::uint16_t kWaveFormatPcm = 0x0001;
constexpr std::uint16_t kWaveFormatAdpcm = 0x0002;
constexpr std::uint16_t kWaveFormatIeeeFloat = 0x0003;
constexpr std::uint16_t kWaveFormatAlaw = 0x0006;
constexpr std::uint16_t kWaveFormatMulaw = 0x0007;
constexpr std::uint16_t kWaveFormatImaAdpcm = 0x0011;
constexpr std::uint16_t kWaveFormatMpeg = 0x0050;
constexpr std::uint16_t kWaveFormatMp3 = 0x0055;
constexpr std::uint16_t kWaveFormatAac = 0x00FF;
constexpr std::uint16_t kWaveFormatWma2 = 0x0161;
constexpr std::uint16_t kWaveFormatAc3 = 0x2000;
constexpr std::uint16_t kWaveFormatDts = 0x2001;
constexpr std::uint16_t kWaveFormatVorbis = 0x566F;
constexpr std::uint16_t kWaveFormatFlac = 0xF1AC;
// The format is the subformat GUID of the extension (cbSize 22).
constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

struct WaveTag {
    std::uint16_t tag;
    const char* codec;  // the short codec id a report gives (ffprobe's)
    const char* name;   // how a message names it; null where none does
};

// The table's row for `tag`; null for a tag it does not hold.
const WaveTag* find_wave_tag(std::uint16_t tag);

// The format tag that a WAVE_FORMAT_EXTENSIBLE subformat GUID (16 bytes as
// stored) stands for: KSDATAFORMAT_SUBTYPE_PCM is the tag 1 followed by
// the GUID tail every registered tag shares. False for any other GUID.
bool extensible_subformat_tag(const std::uint8_t* guid, std::uint16_t& tag);

}  // namespace formats::wave

#endif
