// The OGM video stream's own packets, byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mux/ogm/ogm_stream_header.h"
#include "platform/byte_order.h"

namespace {

using mux::graph::Bytes;
using mux::graph::VideoFormat;

std::uint64_t le_at(const Bytes& bytes, std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

TEST(OgmStreamHeader, TimeUnitIsTheFrameDurationIn100nsTruncated) {
    struct Row {
        std::uint32_t rate, scale;
        std::int64_t unit;
    };
    for (const Row& row : {Row{25, 1, 400000}, Row{24000, 1001, 417083}, Row{30000, 1001, 333666},
                           Row{30, 1, 333333}, Row{1, 1, 10000000}, Row{0, 1, 0}}) {
        VideoFormat format;
        format.rate = row.rate;
        format.scale = row.scale;
        EXPECT_EQ(mux::graph::video_time_unit(format), row.unit) << row.rate << "/" << row.scale;
    }
}

TEST(OgmStreamHeader, VideoHeaderHoldsThe56ByteStructure) {
    VideoFormat format;
    format.fourcc = platform::fourcc("XVID");
    format.rate = 24000;
    format.scale = 1001;
    format.width = 720;
    format.height = 576;
    format.bit_count = 24;
    format.largest_frame = 123456;
    const Bytes header = mux::graph::video_stream_header(format);
    ASSERT_EQ(header.size(), 57u);
    EXPECT_EQ(header[0], 0x01);
    EXPECT_EQ(std::string(header.begin() + 1, header.begin() + 9), std::string("video\0\0\0", 8));
    EXPECT_EQ(std::string(header.begin() + 9, header.begin() + 13), "XVID");
    EXPECT_EQ(le_at(header, 13, 4), 56u);       // size of the structure
    EXPECT_EQ(le_at(header, 17, 8), 417083u);   // time unit
    EXPECT_EQ(le_at(header, 25, 8), 1u);        // samples per unit
    EXPECT_EQ(le_at(header, 33, 4), 1u);        // default length
    EXPECT_EQ(le_at(header, 37, 4), 123456u);   // buffer size
    EXPECT_EQ(le_at(header, 41, 2), 24u);       // bits per sample
    EXPECT_EQ(le_at(header, 43, 2), 0u);
    EXPECT_EQ(le_at(header, 45, 4), 720u);
    EXPECT_EQ(le_at(header, 49, 4), 576u);
    EXPECT_EQ(le_at(header, 53, 4), 0u);
}

// The buffer and block alignment as ogmmerge writes them: PCM's a second
// of samples and a sample frame's bytes, a codec of frames' a byte per
// sample of a second and a frame's samples.
TEST(OgmStreamHeader, AudioHeaderNamesTheFormatTagInHexAndCountsSamples) {
    struct Row {
        std::uint16_t tag;
        const char* subtype;
        std::uint16_t block_align;   // of the stream: 0 for a codec of frames
        std::int32_t frame_samples;
        std::uint32_t header_buffer, header_block_align;
    };
    for (const Row& row : {Row{0x2000, "2000", 0, 1536, 48000, 1536}, Row{0x0055, "0055", 0, 1152, 48000, 1152},
                           Row{0x0001, "0001", 12, 3000, 56000, 12}}) {
        mux::graph::AudioFormat format;
        format.format_tag = row.tag;
        format.rate = 48000;
        format.channels = 6;
        format.bytes_per_second = 56000;
        format.block_align = row.block_align;
        format.bits_per_sample = 16;
        format.frame_samples = row.frame_samples;
        const Bytes header = mux::graph::audio_stream_header(format);
        ASSERT_EQ(header.size(), 57u);
        EXPECT_EQ(std::string(header.begin() + 1, header.begin() + 9), std::string("audio\0\0\0", 8));
        EXPECT_EQ(std::string(header.begin() + 9, header.begin() + 13), row.subtype);
        EXPECT_EQ(le_at(header, 13, 4), 56u);
        EXPECT_EQ(le_at(header, 17, 8), 10000000u);  // a time unit of one second
        EXPECT_EQ(le_at(header, 25, 8), 48000u);     // of that many samples
        EXPECT_EQ(le_at(header, 33, 4), 1u);
        EXPECT_EQ(le_at(header, 37, 4), row.header_buffer);
        EXPECT_EQ(le_at(header, 41, 2), 16u);
        EXPECT_EQ(le_at(header, 45, 2), 6u);  // channels
        EXPECT_EQ(le_at(header, 47, 2), row.header_block_align);
        EXPECT_EQ(le_at(header, 49, 4), 56000u);
    }
}

TEST(OgmStreamHeader, CommentHeaderIsAVorbisCommentBlock) {
    const Bytes comment = mux::graph::video_comment_header("us");
    const Bytes expected = {0x03, 'v', 'o', 'r', 'b', 'i', 's', 2, 0, 0, 0, 'u', 's', 0, 0, 0, 0, 1};
    EXPECT_EQ(comment, expected);
}

TEST(OgmStreamHeader, PacketPrefixCarriesKeyFlagAndDuration) {
    struct Row {
        bool key;
        std::int64_t frames;
        Bytes prefix;
    };
    const std::vector<Row> rows = {
        {true, 1, {0x08}},
        {false, 1, {0x00}},
        {false, 2, {0x40, 2}},                    // one duration byte: bits 6-7 = 1
        {true, 255, {0x48, 255}},
        {false, 256, {0x80, 0, 1}},               // two bytes
        {true, 0x10000, {0xC8, 0, 0, 1}},         // three
        {false, 0x1000000, {0x02, 0, 0, 0, 1}},   // four: bit 1 holds the count's bit 2
        {false, 0x100000000, {0x42, 0, 0, 0, 0, 1}},
        {true, 0xFFFFFFFFFFFFFF, {0xCA, 255, 255, 255, 255, 255, 255, 255}},  // seven
    };
    for (const Row& row : rows) {
        std::uint8_t out[8];
        const std::size_t count = mux::graph::video_packet_prefix(row.key, row.frames, out);
        EXPECT_EQ(Bytes(out, out + count), row.prefix) << row.frames;
        // As readers take it apart: the count of duration bytes from bits
        // 6-7 and bit 1, then the duration, least significant byte first.
        const int bytes = ((out[0] & 2) << 1) | (out[0] >> 6);
        std::int64_t duration = 0;
        for (int i = bytes; i > 0; --i) duration = duration << 8 | out[i];
        EXPECT_EQ(bytes == 0 ? 1 : duration, row.frames);
        EXPECT_EQ((out[0] & 0x08) != 0, row.key);
    }
}

}  // namespace
