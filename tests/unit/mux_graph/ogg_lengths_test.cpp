// The block walk for each stream's length against OggSource's pass over
// every packet through libogg: the same lengths wherever the walk answers,
// an answer on the files writers make, and none on damage, where the pass
// decides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "mux/input/ogg_lengths.h"
#include "mux/input/ogg_source.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/ogg_table.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Bytes;
using testing_support::installed_ogg_table;

// Each test builds Ogg bytes in memory and gives them to both_ways, which writes them to a
// temporary file, opens it and fills a Lengths with the walk's answer and the pass's. When opening
// fails, the other fields keep their defaults, so the tests assert opened before they read them.
// The first test wants equal vectors from a pass that reached the end; the second wants only that
// the walk declines, whatever the pass made of the file.
struct Lengths {
    bool opened = false;
    bool passed = false;  // the pass read every packet
    std::vector<std::int64_t> pass;
    bool walked = false;
    std::vector<std::int64_t> walk;
};

Lengths both_ways(const Bytes& bytes) {
    testing_support::TempDir dir;
    const std::string path = dir.file("in.ogg");
    testing_support::write_file(path, bytes);
    Lengths lengths;
    mux::graph::OggSource source(installed_ogg_table());
    lengths.opened = source.open(path.c_str());
    if (!lengths.opened) return lengths;
    // The walk reads the file by its path but takes the streams and the left-out serials from the
    // opened source, so it has to come after open.
    lengths.walked = mux::graph::clean_stream_lengths(installed_ogg_table(), path, source.streams(),
                                                      source.left_out_serials(), lengths.walk);
    // One slot for each stream, as packet.stream indexes it below; a stream that gives no packets
    // keeps length 0.
    lengths.pass.assign(source.streams().size(), 0);
    source.keep_data(false);
    mux::graph::SourcePacket packet;
    int result;
    // A stream's length is the largest end among its packets, not the last one seen: ends of 500,
    // 900 and 900 give 900. The loop stops on any result but 1, and result is kept because only 0
    // means the file was read to its end.
    while ((result = source.next(packet)) == 1)
        lengths.pass[packet.stream] = std::max(lengths.pass[packet.stream], packet.end);
    lengths.passed = result == 0;
    return lengths;
}

// Two streams as a multiplexer lays them out: both first pages, both
// streams' other header pages, then their audio pages in turn.
Bytes two_streams(const testing_support::VorbisFixture& a, const testing_support::VorbisFixture& b) {
    Bytes out;
    const auto append = [&out](const testing_support::VorbisFixture& f, std::size_t page) {
        const auto& facts = f.pages[page];
        out.insert(out.end(), f.bytes.begin() + static_cast<long>(facts.offset),
                   f.bytes.begin() + static_cast<long>(facts.offset + facts.length));
    };
    append(a, 0);
    append(b, 0);
    std::size_t next_a = 1, next_b = 1;
    // Neither header loop checks for the end of pages, so each fixture must have an audio page
    // after its headers.
    for (; a.pages[next_a].header; ++next_a) append(a, next_a);
    for (; b.pages[next_b].header; ++next_b) append(b, next_b);
    // Once the shorter stream runs out, the longer one's remaining pages follow one another.
    while (next_a < a.pages.size() || next_b < b.pages.size()) {
        if (next_a < a.pages.size()) append(a, next_a++);
        if (next_b < b.pages.size()) append(b, next_b++);
    }
    return out;
}

Bytes joined(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

TEST(OggLengths, TheWalkFindsWhatThePassFindsOnFilesWritersMake) {
    testing_support::VorbisParams mono, late, other;
    mono.rate = 8000;
    mono.channels = 1;
    mono.frames = 8000 * 5;
    // Ogg tells streams in one file apart by serial number, so the second stream needs its own.
    other.serial = 999;
    other.rate = 22050;
    other.frames = 30000;
    const auto plain = testing_support::encode_vorbis({});
    const auto small = testing_support::encode_vorbis(mono);
    const auto second = testing_support::encode_vorbis(other);
    struct Row {
        const char* what;
        Bytes bytes;
    };
    const std::vector<Row> rows = {
        {"one stream", plain.bytes},
        {"8 kHz mono", small.bytes},
        {"two streams, pages interleaved", two_streams(plain, second)},
        {"a start past 0", testing_support::with_granule_offset(plain, 1000000)},
        {"empty audio packets", testing_support::with_empty_audio_packets(plain, {3, 10})},
        {"no end mark", testing_support::without_eos_mark(plain)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Lengths lengths = both_ways(row.bytes);
        // A pass that stopped early would leave lengths too short to compare against.
        ASSERT_TRUE(lengths.opened && lengths.passed);
        EXPECT_TRUE(lengths.walked);
        EXPECT_EQ(lengths.walk, lengths.pass);
    }
}

TEST(OggLengths, DamageIsLeftToThePass) {
    const auto plain = testing_support::encode_vorbis({});
    testing_support::VorbisParams other;
    other.serial = 4321;
    const auto second = testing_support::encode_vorbis(other);
    const std::size_t middle = plain.pages.size() / 2;
    Bytes bad_checksum = plain.bytes;
    // The page's last byte lies in its body, so flipping one bit breaks the checksum while the
    // header and the page's size stay as they were.
    bad_checksum[plain.pages[middle].offset + plain.pages[middle].length - 1] ^= 0x40;
    Bytes lost_page = testing_support::bytes_before_page(plain, middle);
    // Copying resumes at middle + 1, so every remaining page is whole and only the gap in page
    // sequence numbers shows the loss.
    lost_page.insert(lost_page.end(), plain.bytes.begin() + static_cast<long>(plain.pages[middle + 1].offset),
                     plain.bytes.end());
    Bytes cut_short(plain.bytes.begin(), plain.bytes.end() - 100);
    const Bytes garbage{'t', 'a', 'g', ' ', 'a', 'p', 'p', 'e', 'n', 'd', 'e', 'd'};
    struct Row {
        const char* what;
        Bytes bytes;
    };
    const std::vector<Row> rows = {
        {"a page's checksum wrong", bad_checksum},
        {"a page lost", lost_page},
        {"the last page cut short", cut_short},
        {"bytes appended", joined(plain.bytes, garbage)},
        {"bytes before the first page", joined(garbage, plain.bytes)},
        {"a chained link", joined(plain.bytes, second.bytes)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Lengths lengths = both_ways(row.bytes);
        // Opening has to succeed even on these files, or walked would be false merely because the
        // walk was never tried.
        ASSERT_TRUE(lengths.opened);
        EXPECT_FALSE(lengths.walked);
    }
}

}  // namespace
