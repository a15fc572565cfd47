// The codec a stored WAVE format names: its tag, or the tag inside the
// SubFormat GUID of WAVE_FORMAT_EXTENSIBLE, as ffmpeg writes 5.1 and
// 24-bit audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "formats/riff/wave_format.h"

namespace {

using formats::riff::kWaveFormatExtensible;
using formats::riff::read_codec_format_tag;

// A WAVEFORMATEX of `tag`, and with `guid_head` a WAVEFORMATEXTENSIBLE
// whose SubFormat begins with those two bytes and ends with `tail`.
std::vector<std::uint8_t> stored(std::uint16_t tag, std::uint16_t guid_head = 0,
                                 std::vector<std::uint8_t> tail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                                   0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) {
    const bool extensible = tag == kWaveFormatExtensible;
    std::vector<std::uint8_t> bytes(extensible ? 40 : 18, 0);
    bytes[0] = static_cast<std::uint8_t>(tag);
    bytes[1] = static_cast<std::uint8_t>(tag >> 8);
    bytes[2] = 6;  // channels
    if (!extensible) return bytes;
    bytes[16] = 22;  // cbSize
    bytes[18] = 16;  // valid bits
    bytes[20] = 0x0F;  // channel mask: 5.1
    bytes[21] = 0x06;
    bytes[24] = static_cast<std::uint8_t>(guid_head);
    bytes[25] = static_cast<std::uint8_t>(guid_head >> 8);
    std::copy(tail.begin(), tail.end(), bytes.begin() + 26);
    return bytes;
}

TEST(WaveFormat, TheCodecTagOfAnExtensibleFormatIsItsSubFormats) {
    // The strf of ffmpeg's 5.1 AC-3 stream, as it stands in its AVIs.
    const std::vector<std::uint8_t> ffmpeg_ac3 = {0xfe, 0xff, 0x06, 0x00, 0x80, 0xbb, 0x00, 0x00, 0xc0, 0xda,
                                                  0x00, 0x00, 0x00, 0x0f, 0x10, 0x00, 0x16, 0x00, 0x10, 0x00,
                                                  0x0f, 0x06, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00,
                                                  0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
    std::vector<std::uint8_t> cut_short = stored(kWaveFormatExtensible, 0x0001);
    cut_short.resize(39);
    const struct {
        const char* what;
        std::vector<std::uint8_t> format;
        std::uint16_t tag;
    } rows[] = {
        {"PCM", stored(0x0001), 0x0001},
        {"a PCMWAVEFORMAT of 16 bytes", std::vector<std::uint8_t>{0x55, 0, 2, 0, 0x44, 0xac, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
         0x0055},
        {"ffmpeg's 5.1 AC-3", ffmpeg_ac3, 0x2000},
        {"extensible PCM", stored(kWaveFormatExtensible, 0x0001), 0x0001},
        {"extensible float", stored(kWaveFormatExtensible, 0x0003), 0x0003},
        {"an extension cut short", cut_short, kWaveFormatExtensible},
        {"a SubFormat of another family (KSDATAFORMAT_SUBTYPE_DOLBY_AC3_SPDIF is not)",
         stored(kWaveFormatExtensible, 0x0092, {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38,
                                                0x9B, 0x72}),
         kWaveFormatExtensible},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(read_codec_format_tag(row.format), row.tag);
    }
}

TEST(WaveFormat, NamesTheCodecsOfItsTable) {
    ASSERT_NE(formats::riff::find_wave_codec(0x2000), nullptr);
    EXPECT_STREQ(formats::riff::find_wave_codec(0x2000)->id, "ac3");
    EXPECT_STREQ(formats::riff::find_wave_codec(0x0011)->name, "IMA ADPCM");
    EXPECT_EQ(formats::riff::find_wave_codec(kWaveFormatExtensible), nullptr);
}

}  // namespace
