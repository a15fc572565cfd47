// The page fields read from raw header bytes agree with libogg's own
// accessors on every page of files libogg wrote.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cstring>

#include "formats/ogg/page_fields.h"
#include "support/ogg_fixtures.h"

using namespace formats::ogg;
using testing_support::Bytes;

namespace {

// Tallies that grow over all calls sharing one Seen. They let the test prove at its end that the
// input really held each kind of page, since agreement on pages that lack a flag would say little.
struct Seen {
    int pages = 0, continued = 0, first = 0, last = 0, no_granule = 0, serials_differ = 0;
};

void expect_fields_agree(const Bytes& bytes, Seen& seen) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The buffer belongs to the sync state. The bytes copied into it count only once
    // ogg_sync_wrote has been told their number.
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    ogg_page page;
    long first_serial = -1;
    // One means a whole page. Zero (more data needed) and -1 (bytes skipped to regain sync) both
    // end the loop.
    while (ogg_sync_pageout(&sync, &page) == 1) {
        SCOPED_TRACE("page " + std::to_string(seen.pages));
        const unsigned char* h = page.header;
        EXPECT_EQ(continues_packet(h), ogg_page_continued(&page) != 0);
        EXPECT_EQ(begins_stream(h), ogg_page_bos(&page) != 0);
        EXPECT_EQ(ends_stream(h), ogg_page_eos(&page) != 0);
        EXPECT_EQ(granule_position(h), ogg_page_granulepos(&page));
        // libogg returns the serial as a signed int, so the stored 0xFFFFFFFB has to compare equal
        // to -5.
        EXPECT_EQ(static_cast<int>(serial_number(h)), ogg_page_serialno(&page));
        EXPECT_EQ(static_cast<long>(page_sequence(h)), ogg_page_pageno(&page));
        EXPECT_EQ(header_length(h), static_cast<std::size_t>(page.header_len));
        int packets = 0;
        // A lacing value below 255 ends a packet, while 255 says that it goes on. A packet of 510
        // bytes is laced as 255, 255, 0 and counts once; a page of nothing but 255s ends no
        // packet.
        for (int i = 0; i < segment_count(h); ++i) packets += lacing_values(h)[i] < 255;
        EXPECT_EQ(packets, ogg_page_packets(&page));
        ++seen.pages;
        seen.continued += continues_packet(h);
        seen.first += begins_stream(h);
        seen.last += ends_stream(h);
        seen.no_granule += granule_position(h) == -1;
        if (first_serial < 0) first_serial = ogg_page_serialno(&page);
        seen.serials_differ += ogg_page_serialno(&page) != first_serial;
    }
    // Frees the memory that page.header points into, so it has to come after the last use of a
    // page.
    ogg_sync_clear(&sync);
}

// One stream of libogg's pages with a packet that spans three pages: the
// middle one ends no packet (-1), the later ones continue it.
Bytes spanning_packet_pages() {
    ogg_stream_state stream;
    ogg_stream_init(&stream, 9);
    // 140000 bytes are laced as 549 values of 255 and a last one of 5. These 550 values exceed the
    // 510 that two pages can hold.
    Bytes packet_bytes(140000, 0x5a);  // more than two pages of 255 lacing values
    Bytes out;
    // The long packet sits between two of 20 bytes, so that the first page and the last packet
    // carry the stream's begin and end marks.
    for (int i = 0; i < 3; ++i) {
        ogg_packet packet{};
        packet.packet = packet_bytes.data();
        packet.bytes = i == 1 ? static_cast<long>(packet_bytes.size()) : 20;
        packet.b_o_s = i == 0;
        packet.e_o_s = i == 2;
        packet.granulepos = 1000 * (i + 1);
        packet.packetno = i;
        ogg_stream_packetin(&stream, &packet);
    }
    ogg_page page;
    // Flushing forces out partly filled pages too, until it returns 0. Each page points into the
    // stream's own storage, so it is copied before the next call.
    while (ogg_stream_flush(&stream, &page) != 0) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
    ogg_stream_clear(&stream);
    return out;
}

}  // namespace

TEST(OggPageFields, AgreeWithLibogg) {
    testing_support::VorbisParams negative_serial;
    negative_serial.serial = -5;  // stored as 0xFFFFFFFB
    testing_support::VorbisParams other;
    other.serial = 77;
    other.seed = 2;
    const auto a = testing_support::encode_vorbis(negative_serial);
    const auto b = testing_support::encode_vorbis(other);
    Seen seen;
    expect_fields_agree(a.bytes, seen);
    expect_fields_agree(testing_support::interleave_audio_pages(a, b), seen);
    expect_fields_agree(spanning_packet_pages(), seen);
    // Positions past 32 bits.
    expect_fields_agree(testing_support::with_granule_offset(b, 1ll << 40), seen);
    // The cases the fields tell apart all occurred.
    EXPECT_GT(seen.continued, 0);
    // Four inputs are checked, and each contributes at least one first and one last page.
    EXPECT_GE(seen.first, 4);
    EXPECT_GE(seen.last, 4);
    EXPECT_GT(seen.no_granule, 0);
    EXPECT_GT(seen.serials_differ, 0);
}
