// A stream's frames as the frame reader hands them out: every index kind,
// drop frames, bytes, and the files it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "formats/riff/frame_reader.h"
#include "support/avi_fixtures.h"
#include "support/files.h"
#include "support/temp_dir.h"

using namespace formats::riff;
using testing_support::AviIndex;
using testing_support::AviPlan;
using testing_support::AviStreamPlan;
using testing_support::Bytes;
using testing_support::TempDir;

namespace {

// Frame i of stream s starts with bytes no other frame has.
void mark(Bytes& head, std::size_t s, std::size_t i) {
    // The index is stored low byte first, so frames 0 and 256 of a stream differ in the fourth
    // byte.
    head.insert(head.end(), {0xA5, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(i),
                             static_cast<std::uint8_t>(i >> 8)});
}

// MPEG-4 video with a key frame every 10 and drop frames at 3 and 17, and
// an MP3 track with one chunk not flagged key, every frame's head marked.
AviPlan two_streams(AviIndex index) {
    AviPlan plan;
    AviStreamPlan video;
    video.frames = testing_support::frames_with_gop(40, 10, 900);
    for (std::size_t i = 0; i < video.frames.size(); ++i) {
        auto& f = video.frames[i];
        // Adds 0 to 273 bytes according to the position, so that mixed-up frames show in their
        // sizes as well as in their marks.
        f.size += static_cast<std::uint32_t>(i * 7);
        // Assigns the whole head, so the mark has to be appended after it.
        f.head = testing_support::mpeg4_frame_head(f.key ? 0 : 1, f.key);
        mark(f.head, 0, i);
    }
    // Runs after the loop, which would otherwise give these frames a head and a size again.
    // Neither 3 nor 17 is a key frame position.
    for (const std::size_t drop : {3, 17}) video.frames[drop] = testing_support::AviFrame{};
    AviStreamPlan audio = testing_support::mp3_audio(60);
    for (std::size_t i = 0; i < audio.frames.size(); ++i) mark(audio.frames[i].head, 1, i);
    audio.frames[5].key = false;  // as GStreamer's avimux indexes audio
    plan.streams = {video, audio};
    plan.index = index;
    plan.riff_limit = 20000;  // several RIFF AVIX chunks for OpenDML
    return plan;
}

// Reads each stream with a reader of its own and compares every frame with the plan. A failed
// ASSERT leaves only this helper; the calling test goes on with its next case.
void expect_frames_as_written(const std::string& path, const AviPlan& plan, const testing_support::AviLayout& layout,
                              IndexSource expected_source) {
    for (std::size_t s = 0; s < plan.streams.size(); ++s) {
        SCOPED_TRACE("stream " + std::to_string(s));
        FrameReader reader;
        ASSERT_EQ(reader.open(path.c_str(), s), OpenStatus::opened);
        EXPECT_EQ(reader.index_source(), expected_source);
        EXPECT_EQ(reader.index().size(), plan.streams[s].frames.size());
        std::vector<std::uint8_t> buffer;
        IndexEntry frame;
        std::size_t i = 0;
        for (; reader.next(frame); ++i) {
            // Keeps the lookups below within the plan if the reader hands out more frames than
            // were written.
            ASSERT_LT(i, plan.streams[s].frames.size());
            const auto& written = plan.streams[s].frames[i];
            // The layout records where a chunk begins. Its data follow the four-byte id and the
            // four-byte size, hence the 8.
            EXPECT_EQ(frame.data, layout.chunk_offsets[s][i] + 8) << "frame " << i;
            EXPECT_EQ(frame.size, written.size) << "frame " << i;
            // The reader reports every audio frame as a key frame, even frame 5, which the plan
            // writes without the flag.
            EXPECT_EQ(frame.key, written.key || s == 1) << "frame " << i;  // audio: all key
            // Three bytes longer than the frame and filled with a value to recognise, so that
            // writing too far shows up. For a drop frame only these three bytes remain.
            buffer.assign(frame.size + 3, 0xEE);
            ASSERT_TRUE(reader.read(frame, buffer.data(), frame.size)) << "frame " << i;
            Bytes expected = written.head;
            // The writer fills a frame with zeros after its head, so the expected bytes are the
            // head extended with zeros to the full size.
            expected.resize(written.size, 0);
            expected.insert(expected.end(), 3, 0xEE);  // nothing written past the frame
            EXPECT_EQ(buffer, expected) << "frame " << i;
        }
        // Catches a reader that stops early, which the checks inside the loop cannot see.
        EXPECT_EQ(i, plan.streams[s].frames.size());
        EXPECT_EQ(reader.position(), i);
    }
}

}  // namespace

TEST(FrameReader, EveryIndexKindGivesTheFramesAsStored) {
    // Each row pairs what is written with the source the reader must report. With both indexes
    // present OpenDML wins over idx1, and without an index the movi list is walked, with or
    // without rec lists around the chunks.
    const struct {
        AviIndex index;
        bool rec_lists;
        IndexSource source;
    } cases[] = {
        {AviIndex::idx1_movi_relative, false, IndexSource::idx1},
        {AviIndex::idx1_absolute, false, IndexSource::idx1},
        {AviIndex::opendml, false, IndexSource::opendml},
        {AviIndex::opendml_and_idx1, false, IndexSource::opendml},
        {AviIndex::none, false, IndexSource::movi_walk},
        {AviIndex::none, true, IndexSource::movi_walk},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE("index " + std::to_string(static_cast<int>(c.index)) + (c.rec_lists ? " rec" : ""));
        AviPlan plan = two_streams(c.index);
        plan.rec_lists = c.rec_lists;
        const std::string path = dir.file("f.avi");
        const auto layout = testing_support::write_avi(path, plan);
        // Makes sure that the low riff_limit took effect, so that the index really has to reach
        // over more than two RIFF chunks.
        if (c.index == AviIndex::opendml) {
            ASSERT_GT(layout.riff_offsets.size(), 2u);
        }
        expect_frames_as_written(path, plan, layout, c.source);
    }
}

TEST(FrameReader, StreamFactsAndFormats) {
    TempDir dir;
    const std::string path = dir.file("f.avi");
    testing_support::write_avi(path, two_streams(AviIndex::idx1_movi_relative));
    // Two readers have the same file open at once, each bound to its own stream.
    FrameReader video, audio;
    ASSERT_EQ(video.open(path.c_str(), 0), OpenStatus::opened);
    ASSERT_EQ(audio.open(path.c_str(), 1), OpenStatus::opened);
    EXPECT_TRUE(video.stream().is_video());
    EXPECT_EQ(video.stream().header.dwRate, 25u);
    EXPECT_EQ(video.stream().header.dwLength, 40u);
    const BITMAPINFOHEADER bitmap = video.stream().bitmap_info();
    EXPECT_EQ(bitmap.biWidth, 320);
    EXPECT_EQ(bitmap.biHeight, 240);
    EXPECT_EQ(bitmap.biBitCount, 24);
    // The compression code from the stream must match the one in the bitmap header.
    EXPECT_EQ(bitmap.biCompression, video.stream().compression());
    EXPECT_TRUE(audio.stream().is_audio());
    const WAVEFORMATEX wave = audio.stream().wave_format();
    EXPECT_EQ(wave.wFormatTag, 0x55);
    EXPECT_EQ(wave.nChannels, 2);
    EXPECT_EQ(wave.nSamplesPerSec, 44100u);
}

TEST(FrameReader, SeekReadsAgainAndShortBuffersAreRefused) {
    TempDir dir;
    const std::string path = dir.file("f.avi");
    const AviPlan plan = two_streams(AviIndex::idx1_movi_relative);
    testing_support::write_avi(path, plan);
    FrameReader reader;
    ASSERT_EQ(reader.open(path.c_str(), 0), OpenStatus::opened);
    IndexEntry frame;
    // seek chooses the frame that the following next returns; here it is one of the two drop
    // frames.
    reader.seek(17);
    ASSERT_TRUE(reader.next(frame));
    EXPECT_EQ(frame.size, 0u);  // a drop frame
    std::uint8_t none = 0;
    // Reading zero bytes succeeds, so a caller needs no special case for drop frames.
    EXPECT_TRUE(reader.read(frame, &none, 0));
    ASSERT_TRUE(reader.next(frame));
    std::vector<std::uint8_t> buffer(frame.size);
    // One byte too few is refused rather than cut short, and the same entry can still be read
    // afterwards with enough room.
    EXPECT_FALSE(reader.read(frame, buffer.data(), frame.size - 1));
    EXPECT_TRUE(reader.read(frame, buffer.data(), buffer.size()));
    // Seeking to one past the last frame is allowed: next then returns false, and a later seek
    // brings the reader back into use.
    reader.seek(reader.index().size());
    EXPECT_FALSE(reader.next(frame));
    reader.seek(0);
    ASSERT_TRUE(reader.next(frame));
    EXPECT_TRUE(frame.key);
}

TEST(FrameReader, RefusedFiles) {
    TempDir dir;
    const std::string avi = dir.file("f.avi"), text = dir.file("t.txt"), empty = dir.file("e.avi");
    testing_support::write_avi(avi, two_streams(AviIndex::idx1_movi_relative));
    // Begins with the RIFF id, but bytes 8 to 11, where the form type stands, hold "an A", so
    // looking at the first four bytes alone would not be enough.
    testing_support::write_file(text, Bytes{'R', 'I', 'F', 'F', 'n', 'o', 't', ' ', 'a', 'n', ' ', 'A', 'V', 'I'});
    testing_support::write_file(empty, Bytes{});
    const struct {
        std::string name;
        std::size_t stream;
        OpenStatus status;
    } cases[] = {
        {dir.file("missing.avi"), 0, OpenStatus::cannot_open},
        {text, 0, OpenStatus::not_avi},
        {empty, 0, OpenStatus::not_avi},
        {avi, 2, OpenStatus::no_such_stream},
    };
    for (const auto& c : cases) {
        FrameReader reader;
        EXPECT_EQ(reader.open(c.name.c_str(), c.stream), c.status) << c.name << " stream " << c.stream;
        EXPECT_FALSE(reader.is_open());
        // next has to return false on a reader that never opened, not just at the end of a stream.
        IndexEntry frame;
        EXPECT_FALSE(reader.next(frame));
    }
    // A failed open closes a reader that was open.
    FrameReader reader;
    ASSERT_EQ(reader.open(avi.c_str(), 0), OpenStatus::opened);
    EXPECT_EQ(reader.open(text.c_str(), 0), OpenStatus::not_avi);
    EXPECT_FALSE(reader.is_open());
    // Entries of the earlier file must not outlive the failed open.
    EXPECT_TRUE(reader.index().empty());
}

TEST(FrameReader, FramesPastFourGiB) {
    TempDir dir;
    AviPlan plan;
    AviStreamPlan video;
    video.frames = testing_support::frames_with_gop(1100, 25, 4u << 20);  // about 4.4 GiB, sparse
    plan.streams = {video};
    plan.index = AviIndex::opendml_and_idx1;
    plan.sparse = true;
    const std::string path = dir.file("big.avi");
    const auto layout = testing_support::write_avi(path, plan);
    // Without this size the checks below would pass without any offset needing more than 32 bits.
    ASSERT_GT(layout.file_size, 4ull << 30);
    FrameReader reader;
    ASSERT_EQ(reader.open(path.c_str(), 0), OpenStatus::opened);
    ASSERT_EQ(reader.index().size(), 1100u);
    const IndexEntry last = reader.index().back();
    EXPECT_EQ(last.data, layout.chunk_offsets[0].back() + 8);
    EXPECT_GT(last.data, 4ll << 30);
    // Filled with a nonzero value first, so that zeros afterwards prove that the read took place:
    // these frames have no head, and holes in a sparse file read as zeros.
    std::vector<std::uint8_t> buffer(last.size, 0xEE);
    ASSERT_TRUE(reader.read(last, buffer.data(), buffer.size()));
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0; }));
}
