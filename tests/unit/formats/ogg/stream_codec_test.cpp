// A stream's codec from its first packet: libvorbis's own identification
// header, and the leading bytes of the other codecs an Ogg file can carry.
#include <gtest/gtest.h>

#include <string>

#include "formats/ogg/page_fields.h"
#include "formats/ogg/stream_codec.h"
#include "support/ogg_fixtures.h"

using formats::ogg::stream_codec;

TEST(StreamCodec, NamesVorbisFromLibvorbisFirstPacket) {
    const auto fixture = testing_support::encode_vorbis({});
    // The first page holds just the identification header.
    const unsigned char* page = fixture.bytes.data();
    const std::size_t body = fixture.pages.front().length - formats::ogg::header_length(page);
    const auto codec = stream_codec(page + formats::ogg::header_length(page), body);
    EXPECT_STREQ(codec.id, "vorbis");
    EXPECT_STREQ(codec.name, "Vorbis");
}

TEST(StreamCodec, NamesEachCodecByItsLeadingBytes) {
    struct Row {
        std::string packet;
        const char* id;
        const char* name;
    };
    const Row rows[] = {
        {std::string("\x80theora\x03\x02", 9), "theora", "Theora"},
        {"OpusHead\x01", "opus", "Opus"},
        {"\x7f" "FLAC\x01", "flac", "FLAC"},
        {"fLaC", "flac", "FLAC"},
        {"Speex   1.2", "speex", "Speex"},
        {std::string("fishead\0\x03", 9), "skeleton", "Skeleton"},
        {"\x80kate\0\0\0", "kate", "Kate"},
        {std::string("\x01video\0\0", 8), "ogm", "OGM video"},
        {std::string("\x01" "audio\0\0", 8), "ogm", "OGM audio"},
        {std::string("\x01text\0\0", 7), "ogm", "OGM text"},
        {"fishead!", "unknown", "an unknown codec"},  // the zero belongs to the magic
        {"\x80theor", "unknown", "an unknown codec"},  // cut short
        {"", "unknown", "an unknown codec"},
    };
    for (const Row& row : rows) {
        const auto codec = stream_codec(reinterpret_cast<const unsigned char*>(row.packet.data()), row.packet.size());
        EXPECT_STREQ(codec.id, row.id) << row.name;
        EXPECT_STREQ(codec.name, row.name) << row.id;
    }
}
