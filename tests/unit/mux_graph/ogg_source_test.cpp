// The Ogg source over Vorbis files made here with libvorbisenc: headers,
// packets in file order and their sample positions, and the files it refuses.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cstdint>
#include <string>

#include "mux/input/ogg_source.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/ogg_table.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Bytes;
using testing_support::installed_ogg_table;

// Builds Ogg files in memory, damaged or rearranged where a case needs it, and compares what
// OggSource gives with the fixture's known facts or with a second reading of the same bytes. Most
// tests go through read_all(), which writes the bytes to a temporary file, opens it, copies the
// stream list and calls next() until it stops giving packets. A refusal can come at either stage:
// a failed open leaves `ok` false, while a failure in next() leaves `ok` true and shows in
// `error`, beside the packets given before it. Tests of late failures therefore look at both
// fields.
struct Opened {
    bool ok;
    std::string error;
    std::vector<mux::graph::VorbisStream> streams;
    std::vector<mux::graph::SourcePacket> packets;
};

// `keep_data`: as OggSource::keep_data after the open.
Opened read_all(const Bytes& bytes, bool keep_data = true) {
    // Locals are destroyed in reverse order, so the source goes before the directory that holds
    // its file.
    testing_support::TempDir dir;
    const std::string path = dir.file("in.ogg");
    testing_support::write_file(path, bytes);
    mux::graph::OggSource source(installed_ogg_table());
    // A braced list is evaluated from left to right, so error() is asked after open() has run.
    // With parentheses that order would not be certain.
    Opened opened{source.open(path.c_str()), source.error(), {}, {}};
    if (!opened.ok) return opened;
    opened.streams = source.streams();
    // Set after the open, so packets that open() has already read ahead are not affected by it.
    source.keep_data(keep_data);
    // One object is filled again by each next(), and push_back stores a copy. Because of the
    // reuse, bytes of an earlier packet could show through when `keep_data` is off; the test of
    // packets without their bytes checks for that.
    mux::graph::SourcePacket packet;
    // 1 means a packet was given. Any other value ends the loop, and a negative one is a failure
    // whose text replaces the one taken at the open.
    int result;
    while ((result = source.next(packet)) == 1) opened.packets.push_back(packet);
    if (result < 0) opened.error = source.error();
    return opened;
}

// An Ogg file of one stream whose first packet is `first`.
Bytes one_packet_stream(const Bytes& first) {
    ogg_stream_state stream;
    ogg_stream_init(&stream, 77);
    ogg_packet packet{};
    // ogg_packet has no const pointer, but libogg copies the body on packetin and does not write
    // to it.
    packet.packet = const_cast<unsigned char*>(first.data());
    packet.bytes = static_cast<long>(first.size());
    packet.b_o_s = 1;
    // Makes the page that ends this packet carry the end mark. The short packets used here fit one
    // page, which thus both begins and ends its stream.
    packet.e_o_s = 1;
    ogg_stream_packetin(&stream, &packet);
    ogg_page page;
    Bytes out;
    // Flush gives a page however little is queued, and 0 once nothing is left. Header and body
    // point into the stream's own memory, so they are copied out before the next call and before
    // the clear.
    while (ogg_stream_flush(&stream, &page) != 0) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
    ogg_stream_clear(&stream);
    return out;
}

// Two streams as a multiplexer lays them out: both first pages, both
// streams' other header pages, then their audio pages in turn.
Bytes two_streams(const testing_support::VorbisFixture& a, const testing_support::VorbisFixture& b) {
    Bytes out;
    auto append = [&out](const testing_support::VorbisFixture& f, std::size_t page) {
        const auto& facts = f.pages[page];
        out.insert(out.end(), f.bytes.begin() + static_cast<long>(facts.offset),
                   f.bytes.begin() + static_cast<long>(facts.offset + facts.length));
    };
    // Ogg wants the first pages of streams that run side by side ahead of any other page. A stream
    // that begins later is the case of RefusesAStreamThatBeginsAfterTheOthersHeaders.
    append(a, 0);
    append(b, 0);
    // Page 0 of both is already written. The two loops stop at the first page not marked as a
    // header and do not check the size, so both fixtures must hold an audio page.
    std::size_t next_a = 1, next_b = 1;
    for (; a.pages[next_a].header; ++next_a) append(a, next_a);
    for (; b.pages[next_b].header; ++next_b) append(b, next_b);
    // Once one stream runs out the other goes on alone: with 5 audio pages in a and 3 in b the
    // order is a b a b a b a a.
    while (next_a < a.pages.size() || next_b < b.pages.size()) {
        if (next_a < a.pages.size()) append(a, next_a++);
        if (next_b < b.pages.size()) append(b, next_b++);
    }
    return out;
}

TEST(OggSource, GivesHeadersAndPacketsWithTheirPositions) {
    testing_support::VorbisParams params;
    params.rate = 48000;
    params.channels = 1;
    const auto fixture = testing_support::encode_vorbis(params);
    // A separate reading of the same bytes gives the expected packet contents. Its list counts the
    // three headers, so audio packet i is found at 3 + i.
    const auto read = testing_support::read_ogg(fixture.bytes);
    const Opened opened = read_all(fixture.bytes);
    ASSERT_TRUE(opened.ok) << opened.error;
    ASSERT_EQ(opened.streams.size(), 1u);
    EXPECT_EQ(opened.streams[0].serial, static_cast<std::uint32_t>(params.serial));
    EXPECT_EQ(opened.streams[0].rate, 48000);
    EXPECT_EQ(opened.streams[0].channels, 1);
    EXPECT_EQ(opened.streams[0].start_trim, 0);
    for (int h = 0; h < 3; ++h) EXPECT_EQ(opened.streams[0].headers[h], read.packets[h].data);
    ASSERT_EQ(opened.packets.size(), fixture.packet_ends.size());
    // Carries the end of one packet to the start of the next, so the loop proves that the packets
    // join without gap or overlap from sample 0 on.
    std::int64_t start = 0;
    for (std::size_t i = 0; i < opened.packets.size(); ++i) {
        EXPECT_EQ(opened.packets[i].data, read.packets[3 + i].data);
        EXPECT_EQ(opened.packets[i].start, start) << i;
        EXPECT_EQ(opened.packets[i].end, fixture.packet_ends[i]) << i;
        EXPECT_EQ(opened.packets[i].last, i + 1 == opened.packets.size()) << i;
        start = opened.packets[i].end;
    }
}

// The granules are shifted by 1000000, yet the expected ends are the unshifted ones: a packet
// ending at granule 1000000 + e must be given with end e.
TEST(OggSource, PositionsCountFromTheFirstSampleOfALateStream) {
    const auto fixture = testing_support::encode_vorbis({});
    const Opened opened = read_all(testing_support::with_granule_offset(fixture, 1000000));
    ASSERT_TRUE(opened.ok) << opened.error;
    // An assertion rather than an expectation, since the loop below indexes both lists by the same
    // i.
    ASSERT_EQ(opened.packets.size(), fixture.packet_ends.size());
    for (std::size_t i = 0; i < opened.packets.size(); ++i) EXPECT_EQ(opened.packets[i].end, fixture.packet_ends[i]);
}

// Granules near INT64_MAX would overflow the positions counted on from
// them: the file is refused.
TEST(OggSource, RefusesGranulesPastAnyStreamsLength) {
    const auto fixture = testing_support::encode_vorbis({});
    // The fixture's last granule is its frame count, so an offset of `last - frames` puts the
    // final granule exactly at `last` and the sum does not overflow in the test itself. In the
    // second case the offset is 2^62, so the whole stream lies at or past that value.
    for (const std::int64_t last : {INT64_MAX, (std::int64_t{1} << 62) + fixture.frames}) {
        const Opened opened = read_all(testing_support::with_granule_offset(fixture, last - fixture.frames));
        // The refusal may come from open() or from a later next(); either one satisfies this.
        EXPECT_FALSE(opened.ok && opened.error.empty()) << last;
        EXPECT_NE(opened.error.find("lies past any stream's length"), std::string::npos) << opened.error;
    }
    // The accepted side of the limit: a stream whose last granule is exactly 2^62 is read without
    // error.
    const Opened late = read_all(testing_support::with_granule_offset(fixture, (std::int64_t{1} << 62) - fixture.frames));
    EXPECT_TRUE(late.ok && late.error.empty()) << late.error;
}

TEST(OggSource, ReadsTwoStreamsInFileOrder) {
    testing_support::VorbisParams a, b;
    // Streams in one file are told apart by serial number, so b needs one that differs from a's
    // default.
    b.serial = 999;
    b.rate = 22050;
    b.channels = 1;
    b.frames = 30000;
    const auto first = testing_support::encode_vorbis(a);
    const auto second = testing_support::encode_vorbis(b);
    const Opened opened = read_all(two_streams(first, second));
    ASSERT_TRUE(opened.ok) << opened.error;
    ASSERT_EQ(opened.streams.size(), 2u);
    EXPECT_EQ(opened.streams[1].rate, 22050);
    // Index 0 is `first`, whose first page stands first in the file. Sorting the ends by stream
    // checks that the packets of one stream keep their order and positions when its pages
    // alternate with the other's.
    std::vector<std::int64_t> ends[2];
    for (const auto& packet : opened.packets) ends[packet.stream].push_back(packet.end);
    EXPECT_EQ(ends[0], first.packet_ends);
    EXPECT_EQ(ends[1], second.packet_ends);
}

TEST(OggSource, LeavesOutEmptyPacketsAndReadsAFileWithoutEndMark) {
    const auto fixture = testing_support::encode_vorbis({});
    for (const Bytes& bytes : {testing_support::with_empty_audio_packets(fixture, {3, 10}),
                               testing_support::without_eos_mark(fixture)}) {
        const Opened opened = read_all(bytes);
        ASSERT_TRUE(opened.ok) << opened.error;
        // The same count is right for both files: the inserted empty packets are extra and are not
        // handed on, and a missing end mark costs no packet.
        ASSERT_EQ(opened.packets.size(), fixture.packet_ends.size());
        EXPECT_EQ(opened.packets.back().end, fixture.frames);
    }
}

TEST(OggSource, PacketsWithoutTheirBytesKeepTheirStreamsAndPositions) {
    testing_support::VorbisParams b;
    b.serial = 999;
    b.rate = 22050;
    b.frames = 30000;
    const auto fixture = testing_support::encode_vorbis({});
    const auto second = testing_support::encode_vorbis(b);
    // Two streams, a late start and empty packets: the cases in which stream index and positions
    // could go wrong. A Vorbis packet's sample count follows from the block sizes its first bits
    // select, so positions are what is at risk when bytes are left out.
    for (const Bytes& bytes : {two_streams(fixture, second), testing_support::with_granule_offset(fixture, 1000000),
                               testing_support::with_empty_audio_packets(fixture, {3, 10})}) {
        const Opened kept = read_all(bytes), left = read_all(bytes, false);
        ASSERT_TRUE(kept.ok && left.ok);
        ASSERT_EQ(left.packets.size(), kept.packets.size());
        // Becomes true once a packet came without its bytes. The loop also accepts packets with
        // full data, so without this check a keep_data(false) that did nothing would pass.
        bool some_bytes_left = false;
        for (std::size_t i = 0; i < kept.packets.size(); ++i) {
            EXPECT_EQ(left.packets[i].stream, kept.packets[i].stream) << i;
            EXPECT_EQ(left.packets[i].start, kept.packets[i].start) << i;
            EXPECT_EQ(left.packets[i].end, kept.packets[i].end) << i;
            EXPECT_EQ(left.packets[i].last, kept.packets[i].last) << i;
            // Those that open() queued keep their bytes; none is stale.
            EXPECT_TRUE(left.packets[i].data.empty() || left.packets[i].data == kept.packets[i].data) << i;
            some_bytes_left = some_bytes_left || left.packets[i].data.empty();
        }
        EXPECT_TRUE(some_bytes_left);
    }
}

TEST(OggSource, PassesOverStreamsOfOtherCodecsBesideVorbisAndNamesThem) {
    const auto fixture = testing_support::encode_vorbis({});
    // Ten bytes, far short of a full Theora or Opus header, so the codec has to be named from the
    // opening bytes of its first packet.
    const Bytes theora = one_packet_stream({0x80, 't', 'h', 'e', 'o', 'r', 'a', 3, 2, 1});
    const Bytes opus = one_packet_stream({'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 2});
    // The length of page 0 is also the offset of page 1, since the fixture begins with its first
    // page.
    const std::size_t first_page_end = fixture.pages[0].length;
    struct Row {
        const char* what;
        Bytes bytes;
        std::vector<std::string> left_out;
    };
    Row rows[] = {{"theora first", theora, {"theora"}}, {"opus after vorbis", {}, {"opus"}}};
    rows[0].bytes.insert(rows[0].bytes.end(), fixture.bytes.begin(), fixture.bytes.end());
    // The Opus page goes between the fixture's first page and its other header pages, where a
    // stream beginning beside it belongs.
    rows[1].bytes.assign(fixture.bytes.begin(), fixture.bytes.begin() + static_cast<long>(first_page_end));
    rows[1].bytes.insert(rows[1].bytes.end(), opus.begin(), opus.end());
    rows[1].bytes.insert(rows[1].bytes.end(), fixture.bytes.begin() + static_cast<long>(first_page_end),
                         fixture.bytes.end());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Opened has no field for left_out(), so this test drives the source itself instead of
        // calling read_all().
        testing_support::TempDir dir;
        const std::string path = dir.file("in.ogg");
        testing_support::write_file(path, row.bytes);
        mux::graph::OggSource source(installed_ogg_table());
        ASSERT_TRUE(source.open(path.c_str())) << source.error();
        ASSERT_EQ(source.streams().size(), 1u);
        std::vector<std::string> left_out;
        for (const auto& codec : source.left_out()) left_out.push_back(codec.id);
        EXPECT_EQ(left_out, row.left_out);
        mux::graph::SourcePacket packet;
        std::vector<std::int64_t> ends;
        while (source.next(packet) == 1) ends.push_back(packet.end);
        // Equal lists show that packets of the other codec are not handed on and do not shift the
        // Vorbis positions.
        EXPECT_EQ(ends, fixture.packet_ends);
    }
}

TEST(OggSource, RefusesWhatItCannotMux) {
    testing_support::TempDir dir;
    const auto fixture = testing_support::encode_vorbis({});
    struct Row {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    // The first three are proper Ogg files whose codec is named in the refusal, the next two hold
    // no page at all, and the last keeps just the page ahead of page 1. The messages are fragments
    // to be found in the error, so the words around them may change.
    const std::vector<Row> rows = {
        {"theora", one_packet_stream({0x80, 't', 'h', 'e', 'o', 'r', 'a', 3, 2, 1}), "Theora and no Vorbis stream; only Vorbis"},
        {"ogm video", one_packet_stream({0x01, 'v', 'i', 'd', 'e', 'o', 0, 0}), "OGM video and no Vorbis stream; only Vorbis"},
        {"unknown", one_packet_stream({'x', 'y', 'z'}), "an unknown codec and no Vorbis stream; only Vorbis"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, "not an Ogg file"},
        {"empty", Bytes{}, "not an Ogg file"},
        {"headers cut", testing_support::bytes_before_page(fixture, 1), "ends inside the headers"},
    };
    for (const Row& row : rows) {
        const Opened opened = read_all(row.bytes);
        EXPECT_FALSE(opened.ok) << row.name;
        EXPECT_NE(opened.error.find(row.message), std::string::npos) << row.name << ": " << opened.error;
    }
    mux::graph::OggSource source(installed_ogg_table());
    EXPECT_FALSE(source.open(dir.file("absent.ogg").c_str()));
    EXPECT_NE(source.error().find("cannot be opened"), std::string::npos);
    // A folder may fail when opened or first when read, depending on the platform, so the refusal
    // is checked but not its text.
    mux::graph::OggSource folder(installed_ogg_table());
    EXPECT_FALSE(folder.open(dir.path().string().c_str()));
}

TEST(OggSource, RefusesAStreamThatBeginsAfterTheOthersHeaders) {
    testing_support::VorbisParams b;
    b.serial = 4321;
    const auto first = testing_support::encode_vorbis({});
    const auto second = testing_support::encode_vorbis(b);
    // The first stream's header pages, then the second's first page.
    const std::size_t headers_end = first.pages[2].offset;
    Bytes late(first.bytes.begin(), first.bytes.begin() + static_cast<long>(headers_end));
    late.insert(late.end(), second.bytes.begin(), second.bytes.end());
    late.insert(late.end(), first.bytes.begin() + static_cast<long>(headers_end), first.bytes.end());
    const Opened opened = read_all(late);
    // The open succeeds with the one stream that began in time; the refusal shows in `error`
    // alone.
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(opened.streams.size(), 1u);
    EXPECT_NE(opened.error.find("begins after the headers"), std::string::npos) << opened.error;
}

// The source finds pages itself, as libogg's sync layer finds them: past
// bytes that are no page, a page whose checksum is wrong (a false capture
// pattern among them), up to a last page cut short; the packets are those
// libogg reads from the same bytes.
TEST(OggSource, FindsThePagesLibOggFindsPastDamage) {
    const auto fixture = testing_support::encode_vorbis({});
    // A page from the middle, so that there are audio packets before and after the damage.
    const std::size_t middle = fixture.pages.size() / 2;
    const auto at = [&](std::size_t page) { return fixture.bytes.begin() + static_cast<long>(fixture.pages[page].offset); };
    Bytes bad_checksum = fixture.bytes;
    // Flips one bit in the page's last body byte. Its header and length still look right, so the
    // checksum alone gives it away.
    bad_checksum[fixture.pages[middle].offset + fixture.pages[middle].length - 1] ^= 0x40;
    // "OggS" and a header that claims more than follows, an 'O' alone.
    const Bytes junk{'O', 'g', 'g', 'S', 0, 0, 'x', 'O', 'g', 'g', 'S', 0, 2, 9, 9, 9, 9, 9, 9, 9, 9, 9,
                     9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1, 200, 'O', 'y', 'O', 'O'};
    Bytes junk_between(fixture.bytes.begin(), at(middle));
    junk_between.insert(junk_between.end(), junk.begin(), junk.end());
    junk_between.insert(junk_between.end(), at(middle), fixture.bytes.end());
    Bytes junk_first = junk;
    junk_first.insert(junk_first.end(), fixture.bytes.begin(), fixture.bytes.end());
    // Leaves out the middle page whole. The remaining pages are sound, but their sequence numbers
    // have a gap, and a packet that ran across the lost page cannot be completed.
    Bytes lost_page(fixture.bytes.begin(), at(middle));
    lost_page.insert(lost_page.end(), at(middle + 1), fixture.bytes.end());
    const Bytes cut_short(fixture.bytes.begin(), fixture.bytes.end() - 100);
    Bytes junk_last = fixture.bytes;
    junk_last.insert(junk_last.end(), junk.begin(), junk.end());
    struct Row {
        const char* what;
        Bytes bytes;
    };
    const std::vector<Row> rows = {{"a checksum wrong", bad_checksum}, {"bytes between pages", junk_between},
                                   {"bytes before the first page", junk_first}, {"a page lost", lost_page},
                                   {"the last page cut short", cut_short}, {"bytes after the last page", junk_last}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto read = testing_support::read_ogg(row.bytes);
        std::vector<Bytes> expected;
        // Starts past the three headers and drops empty packets, because the source does not hand
        // those on.
        for (std::size_t i = 3; i < read.packets.size(); ++i)
            if (!read.packets[i].data.empty()) expected.push_back(read.packets[i].data);
        const Opened opened = read_all(row.bytes);
        ASSERT_TRUE(opened.ok) << opened.error;
        // Damage of these kinds is passed over and is not a failure: next() must end without
        // setting an error.
        EXPECT_TRUE(opened.error.empty()) << opened.error;
        std::vector<Bytes> got;
        for (const auto& packet : opened.packets) got.push_back(packet.data);
        // At most the fixture's own count: damage may lose packets but must not add one.
        EXPECT_LT(got.size(), fixture.packet_ends.size() + 1);
        EXPECT_EQ(got, expected);
    }
}

TEST(OggSource, RefusesAChainedFile) {
    testing_support::VorbisParams b;
    b.serial = 4321;
    const auto first = testing_support::encode_vorbis({});
    const auto second = testing_support::encode_vorbis(b);
    Bytes chained = first.bytes;
    chained.insert(chained.end(), second.bytes.begin(), second.bytes.end());
    const Opened opened = read_all(chained);
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_NE(opened.error.find("chained"), std::string::npos) << opened.error;
    // The first stream's packets are all given before the error, which comes where the second
    // stream begins.
    EXPECT_EQ(opened.packets.size(), first.packet_ends.size());
}

}  // namespace

// Each stream costs libogg's and libvorbis's state: as many as a mux keeps
// are read, one more refuses the file before its data is read.
TEST(OggSource, KeepsAtMostMaxVorbisStreams) {
    testing_support::VorbisParams params;
    // A tenth of a second at 44.1 kHz keeps the file small, as it is repeated for some 256
    // streams.
    params.frames = 4410;
    const auto fixture = testing_support::encode_vorbis(params);
    // Goes page by page and writes one copy for each stream before the next page, so the first
    // pages of all streams come together and their headers follow.
    const auto side_by_side = [&](std::size_t count) {
        Bytes out;
        for (const testing_support::OggPageFacts& page : fixture.pages)
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t at = out.size();
                out.insert(out.end(), fixture.bytes.begin() + static_cast<long>(page.offset),
                           fixture.bytes.begin() + static_cast<long>(page.offset + page.length));
                // Bytes 14 to 17 of a page header hold the serial number, least significant byte
                // first: copy 5 gets 1005 = 0x3ED, written ED 03 00 00. The checksum covers the
                // header, so it has to be renewed after this.
                for (int b = 0; b < 4; ++b) out[at + 14 + b] = static_cast<std::uint8_t>((1000 + i) >> (8 * b));
                testing_support::fix_page_checksum(out, at);
            }
        return out;
    };
    const Opened kept = read_all(side_by_side(mux::graph::kMaxVorbisStreams));
    ASSERT_TRUE(kept.ok) << kept.error;
    ASSERT_EQ(kept.streams.size(), mux::graph::kMaxVorbisStreams);
    EXPECT_EQ(kept.streams.back().serial, 1000 + mux::graph::kMaxVorbisStreams - 1);
    EXPECT_EQ(kept.packets.size(), fixture.packet_ends.size() * mux::graph::kMaxVorbisStreams);
    const Opened refused = read_all(side_by_side(mux::graph::kMaxVorbisStreams + 1));
    EXPECT_FALSE(refused.ok);
    // The limit stands here as a literal, so a change of kMaxVorbisStreams needs this text changed
    // too.
    EXPECT_NE(refused.error.find("holds more than 256 Vorbis streams; at most 256 can be muxed"), std::string::npos)
        << refused.error;
}
