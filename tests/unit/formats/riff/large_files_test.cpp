// Files past 1, 2 and 4 GiB, written sparse: real headers and indexes,
// holes where the frame data would be.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "avi/riff/riff_avi_file_service.h"
#include "formats/riff/avi_headers.h"
#include "formats/riff/chunk.h"
#include "formats/riff/movi_walk.h"
#include "formats/riff/stream_index.h"
#include "support/avi_fixtures.h"
#include "support/temp_dir.h"

using namespace formats::riff;
using avi::RiffAviFileService;
using avi::video_file_info;
using testing_support::AviIndex;
using testing_support::Bytes;
using testing_support::AviPlan;
using testing_support::AviStreamPlan;
using testing_support::TempDir;

namespace {

// Plans one video and one audio stream with the same number of frames, 25 to the second. Video
// comes first, and the tests count on that: they take `streams[0]` for the film whose frames and
// key frames they look up. The plan is sparse unless the caller changes it.
AviPlan big_file(AviIndex index, std::size_t frames, std::uint32_t frame_size) {
    AviPlan plan;
    AviStreamPlan video;
    video.frames = testing_support::frames_with_gop(frames, 25, frame_size);
    // Neighbouring frames get different sizes, so an index entry that slips by one frame shows in
    // its size as well as its offset. With 4 MiB frames the sizes run 4194304, 4194305, 4194306,
    // 4194304; the odd ones also bring in RIFF's padding to an even length.
    for (std::size_t i = 0; i < frames; ++i) video.frames[i].size += static_cast<std::uint32_t>(i % 3);
    AviStreamPlan audio;
    audio.type = "auds";
    audio.chunk_kind = "wb";
    audio.scale = 1;
    audio.rate = 25;
    audio.frames = testing_support::frames_with_gop(frames, 1, 16384);
    plan.streams = {video, audio};
    plan.index = index;
    plan.sparse = true;
    return plan;
}

// Reads the file back and holds each index entry against the layout the writer reported, stream by
// stream. The ASSERTs end only this helper, so a calling test goes on after one fails.
void expect_index_as_written(const std::string& path, const AviPlan& plan,
                             const testing_support::AviLayout& layout, IndexSource expected_source) {
    RiffFile file(path.c_str());
    ASSERT_TRUE(file.is_open());
    EXPECT_EQ(static_cast<std::uint64_t>(file.length()), layout.file_size);
    AviHeaders headers;
    ASSERT_TRUE(read_avi_headers(file, headers));
    EXPECT_EQ(video_file_info(file, headers).dwLength, plan.streams[0].frames.size());
    for (std::size_t s = 0; s < plan.streams.size(); ++s) {
        std::size_t i = 0;
        bool all_match = true;
        const IndexSource source = read_stream_index(file, headers, s, [&](const IndexEntry& e) {
            // `at` throws if the reader delivers more entries than were planned, instead of
            // reading past the vector.
            const auto& frame = plan.streams[s].frames.at(i);
            // The layout notes where a chunk's header starts, while an entry points at its data, 8
            // bytes later, past the id and the size.
            if (e.data != layout.chunk_offsets[s][i] + 8 || e.size != frame.size || e.key != frame.key) {
                ADD_FAILURE() << "stream " << s << " frame " << i << " at " << e.data;
                all_match = false;
            }
            ++i;
            // False from the first mismatch on, which asks the reader to stop, so that a wrong
            // index is not reported once for each of its hundreds of frames.
            return all_match;
        });
        EXPECT_EQ(source, expected_source);
        EXPECT_EQ(i, plan.streams[s].frames.size()) << "stream " << s;
    }
}

}  // namespace

TEST(LargeAviFiles, OpenDmlPastFourGiBWithAvixChunks) {
    TempDir dir;
    const AviPlan plan = big_file(AviIndex::opendml_and_idx1, 1300, 4u << 20);  // about 5.2 GiB
    const std::string path = dir.file("big.avi");
    const auto layout = testing_support::write_avi(path, plan);
    ASSERT_GT(layout.file_size, 5ull << 30);
    ASSERT_GE(layout.riff_offsets.size(), 5u);
    // At least one index lies where a 32-bit offset cannot reach.
    EXPECT_GT(layout.index_offsets.back(), 4ll << 30);
    expect_index_as_written(path, plan, layout, IndexSource::opendml);

    RiffAviFileService service;
    avi::AviStream* stream = nullptr;
    ASSERT_EQ(service.open_video_stream(path.c_str(), &stream), 0);
    // Key frames fall on multiples of 25, so the last of the 1300 frames is 1299 and the last key
    // is 51 * 25 = 1275. Searching forward from 1276 would need frame 1300, which does not exist,
    // hence -1.
    EXPECT_EQ(service.find_key_frame(stream, 1299, avi::KeyFrameSearch::at_or_before), 1275);
    EXPECT_EQ(service.find_key_frame(stream, 1276, avi::KeyFrameSearch::at_or_after), -1);
    std::int32_t bytes = 0;
    EXPECT_EQ(service.frame_size(stream, 1298, &bytes), 0);
    EXPECT_EQ(bytes, static_cast<std::int32_t>((4u << 20) + 1298 % 3));
    service.release_stream(stream);
}

TEST(LargeAviFiles, Idx1OffsetsPastTwoGiBAreUnsigned) {
    TempDir dir;
    for (const AviIndex index : {AviIndex::idx1_movi_relative, AviIndex::idx1_absolute}) {
        const AviPlan plan = big_file(index, 700, 4u << 20);  // about 2.8 GiB in one RIFF
        const std::string path = dir.file("big.avi");
        const auto layout = testing_support::write_avi(path, plan);
        ASSERT_GT(layout.file_size, 2ull << 30);
        // One RIFF keeps every chunk within reach of the single idx1, with offsets above 2^31 that
        // still fit 32 unsigned bits.
        ASSERT_EQ(layout.riff_offsets.size(), 1u);
        expect_index_as_written(path, plan, layout, IndexSource::idx1);
    }
}

// A movi list that claims more than it holds: no index, sizes left unknown
// as piped ffmpeg leaves them, and the file grown to 4.5 GiB of zeros
// behind a few frames. The walk that rebuilds the index must take time by
// the frames, not by the zeros.
TEST(LargeAviFiles, ZerosBehindTheFramesOfAnUnindexedMoviCostNoTime) {
    TempDir dir;
    AviPlan plan = big_file(AviIndex::none, 40, 300);
    plan.unknown_sizes = true;
    plan.sparse = false;
    // Without an index no flag marks the key frames, so the frames carry MPEG-4 heads that tell
    // them apart; the search at the end expects key 25 from them.
    for (testing_support::AviFrame& frame : plan.streams[0].frames)
        frame.head = testing_support::mpeg4_frame_head(frame.key ? 0 : 1, frame.key);
    const std::string path = dir.file("zeros.avi");
    testing_support::write_avi(path, plan);
    std::filesystem::resize_file(path, 9ull << 29);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // `st_blocks` counts units of 512 bytes. If the zeros really take up disk space, the time
    // limit would measure the disk and not the walk.
    if (static_cast<std::uint64_t>(info.st_blocks) * 512 >= (1ull << 30)) GTEST_SKIP() << "no sparse files here";

    // Started after the file is written, so only the reading counts: a pass for each stream, then
    // the service's open and search. Eight-byte steps would need about 600 million of them for one
    // pass over 4.5 GiB.
    const auto start = std::chrono::steady_clock::now();
    RiffFile file(path.c_str());
    AviHeaders headers;
    ASSERT_TRUE(read_avi_headers(file, headers));
    for (std::size_t s = 0; s < plan.streams.size(); ++s) {
        std::size_t entries = 0;
        EXPECT_EQ(read_stream_index(file, headers, s, [&](const IndexEntry&) { return ++entries, true; }),
                  IndexSource::movi_walk);
        EXPECT_EQ(entries, plan.streams[s].frames.size()) << "stream " << s;
    }
    RiffAviFileService service;
    avi::AviStream* stream = nullptr;
    ASSERT_EQ(service.open_video_stream(path.c_str(), &stream), 0);
    EXPECT_EQ(service.find_key_frame(stream, 39, avi::KeyFrameSearch::at_or_before), 25);
    service.release_stream(stream);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 2000)
        << "milliseconds: eight bytes at a time through the zeros";
}

// Zeros between chunks, written or a hole, read as empty chunks eight bytes
// apart; a walk meets the chunk after a run where eight-byte steps would.
TEST(ChunkWalker, ARunOfZerosIsOneEmptyChunk) {
    // Appends a 12-byte chunk: the id, a little-endian size of 4 and four bytes of data.
    const auto chunk = [](const char* id, Bytes& into) {
        into.insert(into.end(), id, id + 4);
        into.insert(into.end(), {4, 0, 0, 0, 1, 2, 3, 4});
    };
    // All multiples of 8, so eight-byte steps from the end of the first chunk land exactly on the
    // second.
    for (const std::size_t zeros : {std::size_t{8}, std::size_t{65536}, std::size_t{3 * 65536 + 8}}) {
        TempDir dir;
        Bytes bytes;
        chunk("00dc", bytes);
        bytes.resize(bytes.size() + zeros);
        chunk("01wb", bytes);
        const std::string path = dir.file("zeros.riff");
        // The 4 GiB hole after the last chunk is a run of zeros too, and accounts for the fourth
        // id expected below, a 0.
        testing_support::write_sparse_file(path, bytes, bytes.size() + (1ull << 32));
        RiffFile file(path.c_str());
        ChunkWalker walker(file, 0, file.length());
        std::vector<std::uint32_t> ids;
        std::vector<std::int64_t> offsets;
        Chunk found;
        // The limit of 10 ends the loop soon if the walker returns the zeros eight bytes at a
        // time; the hole alone would give over 500 million chunks.
        while (walker.next(found) && ids.size() < 10) {
            ids.push_back(found.id);
            offsets.push_back(found.offset);
        }
        EXPECT_EQ(ids, (std::vector<std::uint32_t>{fourcc("00dc"), 0, fourcc("01wb"), 0})) << zeros << " zeros";
        // The first chunk fills bytes 0 to 11, so after 8 zeros the second starts at 20, and after
        // 65536 at 65548.
        EXPECT_EQ(offsets.at(2), static_cast<std::int64_t>(12 + zeros)) << zeros << " zeros";
    }
}
