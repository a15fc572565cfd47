// Files past 1, 2 and 4 GiB, written sparse: real headers and indexes,
// holes where the frame data would be.
#include <gtest/gtest.h>

#include "avi/posix/riff_avi_file_service.h"
#include "formats/riff/avi_headers.h"
#include "formats/riff/stream_index.h"
#include "support/avi_fixtures.h"
#include "support/temp_dir.h"

using namespace formats::riff;
using avi::RiffAviFileService;
using avi::video_file_info;
using testing_support::AviIndex;
using testing_support::AviPlan;
using testing_support::AviStreamPlan;
using testing_support::TempDir;

namespace {

// Builds a video stream with a key frame every 25 frames and an audio stream with equally many
// chunks, all of them key.
AviPlan big_file(AviIndex index, std::size_t frames, std::uint32_t frame_size) {
    AviPlan plan;
    AviStreamPlan video;
    video.frames = testing_support::frames_with_gop(frames, 25, frame_size);
    // Sizes cycle through 0, 1 and 2 extra bytes. An odd size needs RIFF's pad byte, so offsets
    // worked out without it would drift from the written ones.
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

// Compares every entry of every stream's index with the plan and the layout, without reading any
// frame data.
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
        // Returning false from the callback ends the reading, so a shifted index is reported once
        // and not for every frame after it.
        const IndexSource source = read_stream_index(file, headers, s, [&](const IndexEntry& e) {
            // at() throws if the index yields more entries than were written, which GoogleTest
            // reports as a failure.
            const auto& frame = plan.streams[s].frames.at(i);
            if (e.data != layout.chunk_offsets[s][i] + 8 || e.size != frame.size || e.key != frame.key) {
                ADD_FAILURE() << "stream " << s << " frame " << i << " at " << e.data;
                all_match = false;
            }
            ++i;
            return all_match;
        });
        EXPECT_EQ(source, expected_source);
        // Finds an index that ends early; the callback only judges the entries it is given.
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
    // The last index chunk itself lies past 4 GiB, so the position of an index needs 64 bits as
    // much as that of a frame does.
    EXPECT_GT(layout.index_offsets.back(), 4ll << 30);
    expect_index_as_written(path, plan, layout, IndexSource::opendml);

    RiffAviFileService service;
    avi::AviStream* stream = nullptr;
    ASSERT_EQ(service.open_video_stream(path.c_str(), &stream), 0);
    // Key frames lie at multiples of 25, and 51 * 25 = 1275 is the last one up to 1299.
    EXPECT_EQ(service.find_key_frame(stream, 1299, avi::KeyFrameSearch::at_or_before), 1275);
    // The next multiple of 25 after 1276 is 1300, one past the last frame, so the answer is -1.
    EXPECT_EQ(service.find_key_frame(stream, 1276, avi::KeyFrameSearch::at_or_after), -1);
    std::int32_t bytes = 0;
    EXPECT_EQ(service.frame_size(stream, 1298, &bytes), 0);
    // 1298 % 3 is 2, so the frame is two bytes longer than 4 MiB.
    EXPECT_EQ(bytes, static_cast<std::int32_t>((4u << 20) + 1298 % 3));
    // The stream came from open_video_stream, and the caller has to give it back.
    service.release_stream(stream);
}

TEST(LargeAviFiles, Idx1OffsetsPastTwoGiBAreUnsigned) {
    TempDir dir;
    // idx1 offsets are 32 bits wide. Past 2 GiB a signed reading would turn them negative, whether
    // they count from the movi list or from the start of the file.
    for (const AviIndex index : {AviIndex::idx1_movi_relative, AviIndex::idx1_absolute}) {
        const AviPlan plan = big_file(index, 700, 4u << 20);  // about 2.8 GiB in one RIFF
        const std::string path = dir.file("big.avi");
        const auto layout = testing_support::write_avi(path, plan);
        ASSERT_GT(layout.file_size, 2ull << 30);
        // A single RIFF chunk means that idx1 alone has to cover the whole file.
        ASSERT_EQ(layout.riff_offsets.size(), 1u);
        expect_index_as_written(path, plan, layout, IndexSource::idx1);
    }
}
