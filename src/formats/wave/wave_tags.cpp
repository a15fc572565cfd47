/*
 * Maps a format tag to its codec id and display name through one constant table, and extracts the
 * tag from a subformat GUID so that an extensible format can use the same lookup.
 */
#include "formats/wave/wave_tags.h"

#include <cstring>

namespace formats::wave {
namespace {

constexpr WaveTag kWaveTags[] = {
    {kWaveFormatPcm, "pcm", nullptr},
    {kWaveFormatAdpcm, nullptr, "Microsoft ADPCM"},
    {kWaveFormatIeeeFloat, "pcm_float", "IEEE float"},
    {kWaveFormatAlaw, nullptr, "A-law"},
    {kWaveFormatMulaw, nullptr, "mu-law"},
    {kWaveFormatImaAdpcm, nullptr, "IMA ADPCM"},
    {kWaveFormatMpeg, "mp2", "MPEG audio"},
    {kWaveFormatMp3, "mp3", "MP3"},
    {kWaveFormatAac, "aac", nullptr},
    {kWaveFormatWma2, "wmav2", nullptr},
    {kWaveFormatAc3, "ac3", "AC-3"},
    {kWaveFormatDts, "dts", nullptr},
    {kWaveFormatVorbis, "vorbis", nullptr},
    {kWaveFormatFlac, "flac", nullptr},
};

// The GUID of a registered tag past its first two bytes (the tag itself).
constexpr std::uint8_t kSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

// The row returned lives in static storage, so it stays valid and is not to be freed. Its `codec`
// or `name` may be null.
const WaveTag* find_wave_tag(std::uint16_t tag) {
    for (const WaveTag& row : kWaveTags)
        if (row.tag == tag) return &row;
    return nullptr;
}

bool extensible_subformat_tag(const std::uint8_t* guid, std::uint16_t& tag) {
    // Reads 16 bytes of `guid`; on a mismatch `tag` keeps its old value.
    if (std::memcmp(guid + 2, kSubformatTail, sizeof kSubformatTail) != 0) return false;
    // Stored low byte first: 0x55 0x00 gives 0x0055.
    tag = static_cast<std::uint16_t>(guid[0] | guid[1] << 8);
    return true;
}

}  // namespace formats::wave
