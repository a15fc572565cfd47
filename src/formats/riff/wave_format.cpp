/*
 * Turns the packed little-endian format records of RIFF streams into structs and back, and maps
 * format tags to codec ids and names. Both record readers work on a zero-padded copy, so a short
 * input needs no length check per field. Reading a codec's tag builds on the plain header read and
 * goes on to the subformat GUID when the header holds only the extensible marker. The functions
 * share nothing but constant tables.
 */
#include "formats/riff/wave_format.h"

#include <algorithm>
#include <iterator>

#include "platform/byte_order.h"

namespace formats::riff {

using platform::read_le16;
using platform::read_le32;

namespace {

// The stored bytes, zero-filled to `size`.
std::vector<std::uint8_t> at_least(const std::vector<std::uint8_t>& stored, std::size_t size) {
    // Taking the larger size keeps a longer input whole, so the copy always fits.
    std::vector<std::uint8_t> bytes(std::max(stored.size(), size), 0);
    std::copy(stored.begin(), stored.end(), bytes.begin());
    return bytes;
}

// KSDATAFORMAT_SUBTYPE_PCM and its family past the first two bytes (the tag).
constexpr std::uint8_t kTagGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// 18 bytes of WAVEFORMATEX, 2 of valid bits and 4 of channel mask come before the GUID: 18 + 2 + 4
// = 24.
constexpr std::size_t kSubFormatAt = 24;

// kWaveFormatExtensible has no row, so a subformat that could not be resolved finds no codec.
constexpr WaveCodec kWaveCodecs[] = {
    {kWaveFormatPcm, "pcm", "PCM"},
    {0x0002, "adpcm_ms", "Microsoft ADPCM"},
    {kWaveFormatFloat, "pcm_float", "IEEE float"},
    {0x0006, "pcm_alaw", "A-law"},
    {0x0007, "pcm_mulaw", "mu-law"},
    {0x0011, "adpcm_ima_wav", "IMA ADPCM"},
    {0x0050, "mp2", "MPEG audio"},
    {kWaveFormatMp3, "mp3", "MP3"},
    {0x00ff, "aac", "AAC"},
    {0x0161, "wmav2", "Windows Media Audio 2"},
    {kWaveFormatAc3, "ac3", "AC-3"},
    {0x2001, "dts", "DTS"},
    {0x566f, "vorbis", "Vorbis"},  // as OGM files from ogmmerge and mencoder's AVIs name it
    {0xf1ac, "flac", "FLAC"},
};

}  // namespace

// `out` needs room for 18 bytes. Fields go out one by one because the struct in memory may be
// padded beyond its file size.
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

const WaveCodec* find_wave_codec(std::uint16_t tag) {
    for (const WaveCodec& codec : kWaveCodecs)
        if (codec.tag == tag) return &codec;
    return nullptr;
}

// The length test must come before the GUID comparison, which reads up to byte 39 of `stored`
// itself, not of a padded copy.
std::uint16_t read_codec_format_tag(const std::vector<std::uint8_t>& stored) {
    const std::uint16_t tag = read_wave_format(stored).wFormatTag;
    if (tag != kWaveFormatExtensible) return tag;
    // cbSize is not looked at: some writers leave it 0 with the extension there.
    if (stored.size() < kWaveFormatExtensibleSize ||
        !std::equal(std::begin(kTagGuidTail), std::end(kTagGuidTail), stored.begin() + kSubFormatAt + 2))
        return kWaveFormatExtensible;
    // The GUID's first two bytes are the tag: 01 00 gives 0x0001, PCM.
    return read_le16(&stored[kSubFormatAt]);
}

// biSize is returned as stored and not compared with the real length. Signed fields are read as 32
// bits and reinterpreted, so a stored 0xFFFFFF10 becomes a height of -240.
BITMAPINFOHEADER read_bitmap_info_header(const std::vector<std::uint8_t>& stored) {
    const std::vector<std::uint8_t> b = at_least(stored, 40);
    const auto signed32 = [&](std::size_t at) { return static_cast<std::int32_t>(read_le32(&b[at])); };
    return BITMAPINFOHEADER{read_le32(&b[0]),  signed32(4),      signed32(8),      read_le16(&b[12]),
                            read_le16(&b[14]), read_le32(&b[16]), read_le32(&b[20]), signed32(24),
                            signed32(28),      read_le32(&b[32]), read_le32(&b[36])};
}

}  // namespace formats::riff
