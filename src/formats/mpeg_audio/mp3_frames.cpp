/*
 * Decodes MPEG audio frame headers and sizes the tags around the frames, from bytes the caller has
 * already loaded. A parsed header gives the length that leads to the next frame, and its version,
 * channels and CRC flag then locate an index tag inside the frame. Nothing here keeps state or
 * reads input.
 */
#include "formats/mpeg_audio/mp3_frames.h"

#include <cstring>

namespace formats::mpeg_audio {
namespace {

// kbit/s by bit rate index 1 to 14: MPEG-1 layers I, II, III, then MPEG-2
// and 2.5 layer I, and layers II and III.
constexpr std::uint16_t kBitrates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
constexpr std::uint32_t kMpeg1Rates[3] = {44100, 48000, 32000};

// Each byte carries 7 bits, the highest first: 00 00 02 01 gives 2 * 128 + 1 = 257.
std::uint32_t syncsafe(const std::uint8_t* b) {
    return static_cast<std::uint32_t>(b[0] & 0x7f) << 21 | static_cast<std::uint32_t>(b[1] & 0x7f) << 14 |
           static_cast<std::uint32_t>(b[2] & 0x7f) << 7 | (b[3] & 0x7f);
}

}  // namespace

FrameHeader parse_frame_header(const std::uint8_t* h) {
    FrameHeader header;
    // The sync is 11 set bits, so the second byte's top three count too. Every rejection returns
    // the default header, whose bytes stay 0.
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return header;
    const unsigned version = (h[1] >> 3) & 3, layer = (h[1] >> 1) & 3, bitrate_index = h[2] >> 4,
                   rate_index = (h[2] >> 2) & 3, padding = (h[2] >> 1) & 1, mode = h[3] >> 6;
    // Version 1 and layer 0 are reserved; bit rate index 0 (free format)
    // and 15 give no frame size.
    if (version == 1 || layer == 0 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3) return header;
    header.mpeg1 = version == 3;
    const unsigned layer_number = 4 - layer;  // 1, 2 or 3
    const int table = header.mpeg1 ? static_cast<int>(layer_number) - 1 : (layer_number == 1 ? 3 : 4);
    header.bitrate = kBitrates[table][bitrate_index] * 1000u;
    // MPEG-2 halves the MPEG-1 rate and 2.5 quarters it: 44100, 22050, 11025.
    header.rate = kMpeg1Rates[rate_index] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    header.channels = mode == 3 ? 1 : 2;
    header.crc = (h[1] & 1) == 0;
    if (layer_number == 1) {
        header.samples = 384;
        header.bytes = (12 * header.bitrate / header.rate + padding) * 4;
    } else {
        header.samples = layer_number == 3 && !header.mpeg1 ? 576 : 1152;
        // Layer III at 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 gives 417, or 418 with
        // padding.
        header.bytes = header.samples / 8 * header.bitrate / header.rate + padding;
    }
    return header;
}

bool is_index_frame(const std::uint8_t* frame, std::size_t size, const FrameHeader& header) {
    const std::size_t side = header.mpeg1 ? (header.channels == 1 ? 17 : 32) : (header.channels == 1 ? 9 : 17);
    const std::size_t at = 4 + (header.crc ? 2 : 0) + side;
    const auto holds = [&](std::size_t offset, const char* tag) {
        // The size check comes first, so a short frame is never read past its end.
        return size >= offset + 4 && std::memcmp(frame + offset, tag, 4) == 0;
    };
    return holds(at, "Xing") || holds(at, "Info") || holds(36, "VBRI");
}

std::uint64_t id3v2_tag_bytes(const std::uint8_t* head) {
    if (std::memcmp(head, "ID3", 3) != 0) return 0;
    // The stored size leaves out the 10-byte header and the optional footer of the same length.
    return kId3v2HeaderBytes + syncsafe(head + 6) + ((head[5] & 0x10) != 0 ? 10 : 0);
}

bool is_id3v1_tag(const std::uint8_t* head) { return std::memcmp(head, "TAG", 3) == 0; }

std::uint64_t ape_tag_bytes(const std::uint8_t* footer) {
    if (std::memcmp(footer, "APETAGEX", 8) != 0) return 0;
    // The stored size counts the footer but not the header, hence the 32 added below.
    const std::uint64_t tag = static_cast<std::uint64_t>(footer[12] | footer[13] << 8 | footer[14] << 16) |
                              static_cast<std::uint64_t>(footer[15]) << 24;
    const bool has_header = (footer[23] & 0x80) != 0;
    return tag + (has_header ? 32 : 0);
}

}  // namespace formats::mpeg_audio
