// The reader's indexes against files whose layout the fixture writer
// reports: every index kind must give each frame's data offset, size and
// key flag as written.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "formats/riff/avi_headers.h"
#include "formats/riff/chunk.h"
#include "formats/riff/idx1_index.h"
#include "formats/riff/movi_walk.h"
#include "formats/riff/stream_index.h"
#include "support/avi_fixtures.h"
#include "support/temp_dir.h"

using namespace formats::riff;
using testing_support::AviIndex;
using testing_support::AviPlan;
using testing_support::AviStreamPlan;
using testing_support::TempDir;

namespace {

// Needs a count of at least 2, because frame 1 is overwritten whatever the count is.
AviStreamPlan video(std::size_t count, std::size_t gop) {
    AviStreamPlan v;
    v.frames = testing_support::frames_with_gop(count, gop, 0);
    // The size is 100 + ((i * 7) % 23), so it stays within 100 to 122: frame 2 gets 114, frame 3
    // gets 121, frame 4 gets 105. Neighbours differ, so an index shifted by one frame shows up as
    // a wrong size.
    for (std::size_t i = 0; i < count; ++i) v.frames[i].size = static_cast<std::uint32_t>(100 + i * 7 % 23);
    v.frames[1].size = 0;  // a drop frame
    return v;
}

// Opens the file and parses its headers anew on each call, so one stream's reading cannot
// influence the next. The source is handed out only when the caller passes a pointer.
std::vector<IndexEntry> entries_of(const std::string& path, std::size_t stream, IndexSource* source = nullptr) {
    RiffFile file(path.c_str());
    AviHeaders headers;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this function has one to
    // return.
    EXPECT_TRUE(read_avi_headers(file, headers));
    std::vector<IndexEntry> entries;
    const IndexSource got = read_stream_index(file, headers, stream, [&](const IndexEntry& e) {
        entries.push_back(e);
        return true;
    });
    if (source) *source = got;
    return entries;
}

struct Case {
    const char* name;
    AviIndex index;
    bool rec_lists;
    std::uint64_t riff_limit;
    // The index the reader must report having used; where a file holds both kinds, OpenDML has to
    // win.
    IndexSource source;
};

}  // namespace

TEST(StreamIndex, EveryIndexKindGivesOffsetsSizesAndKeysAsWritten) {
    const Case cases[] = {
        {"idx1 from movi", AviIndex::idx1_movi_relative, false, 1u << 30, IndexSource::idx1},
        {"idx1 absolute", AviIndex::idx1_absolute, false, 1u << 30, IndexSource::idx1},
        {"idx1 with rec lists", AviIndex::idx1_movi_relative, true, 1u << 30, IndexSource::idx1},
        {"OpenDML in one RIFF", AviIndex::opendml, false, 1u << 30, IndexSource::opendml},
        {"OpenDML over AVIX chunks", AviIndex::opendml, false, 2000, IndexSource::opendml},
        {"OpenDML and idx1", AviIndex::opendml_and_idx1, true, 3000, IndexSource::opendml},
        {"no index", AviIndex::none, true, 1u << 30, IndexSource::movi_walk},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AviPlan plan;
        plan.streams = {video(60, 12), testing_support::mp3_audio(70)};
        // Key frames are not recorded without an index; give the walk frames
        // it can tell apart (an unknown codec: every non-empty frame is key).
        if (c.index == AviIndex::none) plan.streams[0].compression = "MJPG";
        plan.index = c.index;
        plan.rec_lists = c.rec_lists;
        plan.riff_limit = c.riff_limit;
        const std::string path = dir.file("f.avi");
        const auto layout = testing_support::write_avi(path, plan);
        // Proves that the small limits really spread the file over several RIFF chunks. The video
        // payload alone is 6553 bytes, well over both 2000 and 3000.
        if (c.riff_limit < 10000) {
            EXPECT_GT(layout.riff_offsets.size(), 2u);
        }
        for (std::size_t s = 0; s < 2; ++s) {
            IndexSource source{};
            const auto entries = entries_of(path, s, &source);
            EXPECT_EQ(source, c.source);
            const auto& frames = plan.streams[s].frames;
            // ASSERT, because the loop below indexes the entries by frame number. The equal count
            // also means that the empty drop frame must have an entry of its own.
            ASSERT_EQ(entries.size(), frames.size()) << "stream " << s;
            for (std::size_t i = 0; i < frames.size(); ++i) {
                // The layout gives the position of the chunk header; the data follows its
                // four-byte id and four-byte size.
                EXPECT_EQ(entries[i].data, layout.chunk_offsets[s][i] + 8) << "stream " << s << " frame " << i;
                EXPECT_EQ(entries[i].size, frames[i].size) << "stream " << s << " frame " << i;
                const bool key = c.index == AviIndex::none ? frames[i].size > 0 : frames[i].key;
                EXPECT_EQ(entries[i].key, key) << "stream " << s << " frame " << i;
            }
        }
    }
}

TEST(StreamIndex, Idx1OffsetConventionIsFoundInTheFile) {
    TempDir dir;
    // Both files come from the same plan and differ only in how idx1 counts its offsets, so the
    // base has to be worked out from the file.
    for (const AviIndex index : {AviIndex::idx1_movi_relative, AviIndex::idx1_absolute}) {
        AviPlan plan;
        plan.streams = {video(5, 2)};
        plan.index = index;
        const std::string path = dir.file("f.avi");
        const auto layout = testing_support::write_avi(path, plan);
        RiffFile file(path.c_str());
        AviHeaders headers;
        ASSERT_TRUE(read_avi_headers(file, headers));
        // Relative offsets count from the movi code, which lies 8 bytes into its LIST, after the
        // id and the size. A list at 212 would give the base 220.
        EXPECT_EQ(idx1_offset_base(file, headers),
                  index == AviIndex::idx1_absolute ? 0 : layout.movi_offsets.front() + 8);
    }
}

TEST(StreamIndex, MoviWalkVisitsEveryStreamInFileOrder) {
    TempDir dir;
    AviPlan plan;
    plan.streams = {video(30, 10), testing_support::mp3_audio(40)};
    plan.index = AviIndex::opendml;
    plan.rec_lists = true;
    plan.riff_limit = 1500;
    const std::string path = dir.file("f.avi");
    const auto layout = testing_support::write_avi(path, plan);
    // The map sorts by offset and so merges the lists of the streams: stream 0 at 300 and 900 with
    // stream 1 at 600 gives the streams 0, 1, 0.
    std::map<std::int64_t, std::size_t> expected;  // chunk header -> stream, in file order
    for (std::size_t s = 0; s < layout.chunk_offsets.size(); ++s) {
        for (const std::int64_t offset : layout.chunk_offsets[s]) expected[offset] = s;
    }

    RiffFile file(path.c_str());
    AviHeaders headers;
    ASSERT_TRUE(read_avi_headers(file, headers));
    EXPECT_EQ(headers.movi.size(), layout.movi_offsets.size());
    using Placed = std::vector<std::pair<std::int64_t, std::size_t>>;
    Placed seen;
    walk_movi(file, headers, [&](const MoviChunk& chunk) {
        // Steps back from the data to the chunk header, which is what the layout recorded.
        seen.emplace_back(chunk.data - 8, chunk.stream);
        return true;
    });
    // Compares order and number as well as content, so a chunk visited twice, or one that is no
    // frame of a stream, fails here too.
    EXPECT_EQ(seen, Placed(expected.begin(), expected.end()));
}

TEST(StreamIndex, HeadersCarryStreamFacts) {
    TempDir dir;
    AviPlan plan;
    // Audio comes first so that the first video stream is 1 and cannot be mistaken for a default
    // of 0.
    plan.streams = {testing_support::mp3_audio(3), video(4, 2)};
    plan.streams[1].name = "Main video";
    plan.streams[1].scale = 1001;
    plan.streams[1].rate = 30000;
    // Deliberately not the 4 frames written: the value must come from the stream header and not
    // from counting. The 99 total frames below work the same way.
    plan.streams[1].length = 1234;
    plan.dmlh_total_frames = 99;
    const std::string path = dir.file("f.avi");
    testing_support::write_avi(path, plan);
    RiffFile file(path.c_str());
    AviHeaders headers;
    ASSERT_TRUE(read_avi_headers(file, headers));
    ASSERT_EQ(headers.streams.size(), 2u);
    EXPECT_EQ(headers.first_video_stream(), 1);
    const StreamInfo& v = headers.streams[1];
    EXPECT_EQ(v.header.dwScale, 1001u);
    EXPECT_EQ(v.header.dwRate, 30000u);
    EXPECT_EQ(v.header.dwLength, 1234u);
    EXPECT_EQ(v.name, "Main video");
    EXPECT_EQ(v.compression(), fourcc("XVID"));
    EXPECT_TRUE(headers.has_dmlh);
    EXPECT_EQ(headers.dmlh_total_frames, 99u);
    EXPECT_EQ(headers.main.dwStreams, 2u);
    // Masked, so that other flags in the header do not matter.
    EXPECT_EQ(headers.main.dwFlags & kAviTrustChunkType, kAviTrustChunkType);
}
