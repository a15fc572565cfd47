// Damaged and hostile files: the service answers what the file still
// holds, or refuses, and never invents frames, loops or allocates by a
// claimed size.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "avi/riff/riff_avi_file_service.h"
#include "support/avi_fixtures.h"
#include "support/files.h"
#include "support/temp_dir.h"

using avi::AviFile;
using avi::AviFileInfo;
using avi::AviStream;
using avi::KeyFrameSearch;
using avi::RiffAviFileService;
using testing_support::AviIndex;
using testing_support::AviPlan;
using testing_support::AviStreamPlan;
using testing_support::Bytes;
using testing_support::TempDir;

namespace {

AviPlan small_file(AviIndex index) {
    AviPlan plan;
    AviStreamPlan video;
    video.compression = "MJPG";  // so that a rebuilt index sees every non-empty frame as key
    video.frames = testing_support::frames_with_gop(24, 1, 0);
    for (std::size_t i = 0; i < video.frames.size(); ++i) video.frames[i].size = static_cast<std::uint32_t>(31 + 10 * i);
    AviStreamPlan audio;
    audio.type = "auds";
    audio.chunk_kind = "wb";
    audio.frames = testing_support::frames_with_gop(24, 1, 40);
    plan.streams = {video, audio};
    plan.index = index;
    plan.riff_limit = 300;
    plan.rec_lists = index == AviIndex::idx1_absolute;
    return plan;
}

// Frames the service reports for the file: their sizes, or nothing when
// the stream does not open.
std::vector<std::int32_t> reported_sizes(const std::string& path) {
    RiffAviFileService service;
    AviFile* file = nullptr;
    if (service.open_file(path.c_str(), &file) == 0) {
        AviFileInfo info;
        service.file_info(file, &info);
        service.release_file(file);
    }
    std::vector<std::int32_t> sizes;
    AviStream* stream = nullptr;
    if (service.open_video_stream(path.c_str(), &stream) != 0) return sizes;
    for (std::int32_t i = 0;; ++i) {
        std::int32_t bytes = 0;
        if (service.frame_size(stream, i, &bytes) != 0) break;
        sizes.push_back(bytes);
    }
    service.find_key_frame(stream, 5, KeyFrameSearch::at_or_before);
    service.find_key_frame(stream, 5, KeyFrameSearch::at_or_after);
    service.release_stream(stream);
    return sizes;
}

void put_le32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

TEST(BrokenAviFiles, TruncatedAnywhereGivesAPrefixOfTheFrames) {
    TempDir dir;
    for (const AviIndex index : {AviIndex::idx1_movi_relative, AviIndex::idx1_absolute, AviIndex::opendml_and_idx1,
                                 AviIndex::none}) {
        const AviPlan plan = small_file(index);
        const std::string cut = dir.file("cut.avi");
        const std::uint64_t whole = testing_support::write_avi(cut, plan).file_size;
        // Cut one byte more each time, from the whole file down to nothing.
        for (std::uint64_t length = whole + 1; length-- > 0;) {
            std::filesystem::resize_file(cut, length);
            const std::vector<std::int32_t> sizes = reported_sizes(cut);
            ASSERT_LE(sizes.size(), plan.streams[0].frames.size()) << "cut at " << length;
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                ASSERT_EQ(sizes[i], static_cast<std::int32_t>(plan.streams[0].frames[i].size))
                    << "cut at " << length << ", frame " << i;
            }
            if (length == whole) {
                EXPECT_EQ(sizes.size(), plan.streams[0].frames.size());
            }
        }
    }
}

TEST(BrokenAviFiles, IndexPointingPastTheEndEndsTheIndexThere) {
    TempDir dir;
    AviPlan plan = small_file(AviIndex::idx1_movi_relative);
    plan.riff_limit = 1u << 30;
    const std::string path = dir.file("f.avi");
    const auto layout = testing_support::write_avi(path, plan);
    Bytes bytes = testing_support::read_file(path);
    // idx1 entries alternate video and audio; the 6th video entry is entry 10.
    put_le32(bytes, static_cast<std::size_t>(layout.idx1_offset) + 8 + 10 * 16 + 8, 0x7FFFFFF0u);
    testing_support::write_file(path, bytes);
    EXPECT_EQ(reported_sizes(path).size(), 5u);
}

TEST(BrokenAviFiles, UnknownChunkSizesAndDeepNesting) {
    TempDir dir;
    const AviPlan plan = small_file(AviIndex::none);
    const std::string path = dir.file("f.avi");
    const auto layout = testing_support::write_avi(path, plan);
    const Bytes original = testing_support::read_file(path);

    // A frame chunk of size 0xFFFFFFFF: the walk keeps the frames before it.
    Bytes bytes = original;
    put_le32(bytes, static_cast<std::size_t>(layout.chunk_offsets[0][7]) + 4, 0xFFFFFFFFu);
    testing_support::write_file(path, bytes);
    EXPECT_EQ(reported_sizes(path).size(), 7u);

    // Every size in the file 0xFFFFFFFF.
    bytes = original;
    for (std::size_t i = 0; i + 8 <= bytes.size(); ++i) {
        if (std::memcmp(&bytes[i], "RIFF", 4) == 0 || std::memcmp(&bytes[i], "LIST", 4) == 0) put_le32(bytes, i + 4, 0xFFFFFFFFu);
    }
    testing_support::write_file(path, bytes);
    EXPECT_LE(reported_sizes(path).size(), 24u);

    // A movi made of lists nested 20000 deep, with one frame at the bottom.
    Bytes nested = Bytes(original.begin(), original.begin() + layout.movi_offsets[0] + 12);
    const std::size_t depth = 20000;
    for (std::size_t level = 0; level < depth; ++level) {
        const std::uint32_t size = static_cast<std::uint32_t>(4 + 12 * (depth - level - 1) + 12);
        nested.insert(nested.end(), {'L', 'I', 'S', 'T', 0, 0, 0, 0, 'r', 'e', 'c', ' '});
        put_le32(nested, nested.size() - 8, size);
    }
    nested.insert(nested.end(), {'0', '0', 'd', 'c', 4, 0, 0, 0, 1, 2, 3, 4});
    put_le32(nested, static_cast<std::size_t>(layout.movi_offsets[0]) + 4,
             static_cast<std::uint32_t>(nested.size() - layout.movi_offsets[0] - 8));
    put_le32(nested, 4, static_cast<std::uint32_t>(nested.size() - 8));
    testing_support::write_file(path, nested);
    EXPECT_TRUE(reported_sizes(path).empty());
}

TEST(BrokenAviFiles, LyingSuperIndexDoesNotMultiplyFrames) {
    TempDir dir;
    AviPlan plan = small_file(AviIndex::opendml);
    plan.riff_limit = 1u << 30;
    const std::string path = dir.file("f.avi");
    const auto layout = testing_support::write_avi(path, plan);
    Bytes bytes = testing_support::read_file(path);
    // Find the video stream's indx and make all 256 reserved entries name its one ix00 chunk.
    const std::string needle = "indx";
    auto at = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) - bytes.begin();
    const std::size_t table = static_cast<std::size_t>(at) + 8;
    put_le32(bytes, table + 4, 256);
    for (std::size_t e = 0; e < 256; ++e) {
        const std::size_t entry = table + 24 + e * 16;
        put_le32(bytes, entry, static_cast<std::uint32_t>(layout.index_offsets[0]));
        put_le32(bytes, entry + 4, 0);
        put_le32(bytes, entry + 8, 200);
        put_le32(bytes, entry + 12, 24);
    }
    testing_support::write_file(path, bytes);
    EXPECT_EQ(reported_sizes(path).size(), 24u);
}

// A super index whose chunk claims gigabytes of entries over a hole of a
// sparse file: reading it must cost what the file really holds, not what it
// claims. Checked in a child whose address space is capped well below the
// claim (sanitizer builds reserve huge address ranges, so they skip this).
TEST(BrokenAviFiles, SuperIndexClaimingGigabytesCostsOnlyItsRealEntries) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space caps do not mix with AddressSanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "address space caps do not mix with AddressSanitizer";
#endif
#endif
    TempDir dir;
    const std::string path = dir.file("f.avi");
    testing_support::write_avi(path, small_file(AviIndex::opendml));
    Bytes bytes = testing_support::read_file(path);
    // Every RIFF and LIST reaches to its parent's end, and so does the
    // video stream's indx, which claims 2^32 - 1 entries.
    for (std::size_t i = 0; i + 8 <= bytes.size(); ++i) {
        if (std::memcmp(&bytes[i], "RIFF", 4) == 0 || std::memcmp(&bytes[i], "LIST", 4) == 0) put_le32(bytes, i + 4, 0xFFFFFFFFu);
    }
    const std::string needle = "indx";
    const std::size_t at = static_cast<std::size_t>(std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) - bytes.begin());
    put_le32(bytes, at + 4, 0xFFFFFFFFu);
    put_le32(bytes, at + 8 + 4, 0xFFFFFFFFu);
    testing_support::write_sparse_file(path, bytes, 6ull << 30);

    const pid_t child = fork();
    if (child == 0) {
        const rlimit cap{1ull << 30, 1ull << 30};
        setrlimit(RLIMIT_AS, &cap);
        reported_sizes(path);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
