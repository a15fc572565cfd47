// An AVI's MP3 stream whose chunks cut its frames anywhere (as CBR writers
// store it, several frames or parts of frames a chunk, empty chunks
// between) reads back frame for frame, and the stream's bytes seek.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mux/input/audio_file_source.h"
#include "mux/audio/avi_stream_bytes.h"
#include "support/avi_fixtures.h"
#include "support/temp_dir.h"

namespace {

using mux::graph::Bytes;

// MPEG-1 Layer III at 128 kbit/s and 44.1 kHz: 417 bytes, 418 with the
// padding bit; the rest of each frame a pattern of its index.
std::vector<Bytes> mp3_frames(std::size_t count) {
    std::vector<Bytes> frames;
    for (std::size_t i = 0; i < count; ++i) {
        const bool padded = i % 3 == 1;
        Bytes frame(padded ? 418 : 417, static_cast<std::uint8_t>(i));
        frame[0] = 0xFF;
        frame[1] = 0xFB;
        frame[2] = padded ? 0x92 : 0x90;
        frame[3] = 0x00;
        frames.push_back(frame);
    }
    return frames;
}

// `frames` laid end to end in chunks of the sizes given in turn (0: an
// empty chunk), in an AVI beside a video stream.
std::string avi_of(const testing_support::TempDir& dir, const std::vector<Bytes>& frames,
                   const std::vector<std::uint32_t>& sizes) {
    Bytes stream;
    for (const Bytes& frame : frames) stream.insert(stream.end(), frame.begin(), frame.end());
    testing_support::AviStreamPlan audio = testing_support::mp3_audio(0);
    std::size_t at = 0;
    for (std::size_t i = 0; at < stream.size(); ++i) {
        const std::size_t size = std::min<std::size_t>(sizes[i % sizes.size()], stream.size() - at);
        testing_support::AviFrame chunk;
        chunk.size = static_cast<std::uint32_t>(size);
        chunk.key = true;
        chunk.head.assign(stream.begin() + static_cast<std::ptrdiff_t>(at),
                          stream.begin() + static_cast<std::ptrdiff_t>(at + size));
        audio.frames.push_back(chunk);
        at += size;
    }
    testing_support::AviPlan plan;
    testing_support::AviStreamPlan video;
    video.frames = testing_support::frames_with_gop(10, 5, 300);
    plan.streams = {video, audio};
    const std::string path = dir.file("film.avi");
    testing_support::write_avi(path, plan);
    return path;
}

TEST(AviStreamBytes, FramesCutAcrossChunksReadBackWhole) {
    const std::vector<Bytes> frames = mp3_frames(40);
    struct Row {
        const char* what;
        std::vector<std::uint32_t> chunks;
    };
    for (const Row& row : {Row{"a frame a chunk's worth", {417}}, Row{"several frames and parts", {1000, 1, 2500}},
                           Row{"empty chunks between", {300, 0, 900, 0}}}) {
        SCOPED_TRACE(row.what);
        testing_support::TempDir dir;
        const std::string avi = avi_of(dir, frames, row.chunks);
        mux::graph::AudioFileSource source;
        ASSERT_EQ(source.open_avi_stream(avi.c_str(), 1), mux::graph::AudioFileSource::AviOpen::opened)
            << source.error();
        EXPECT_EQ(source.streams()[0].rate, 44100);
        EXPECT_EQ(source.streams()[0].frame_samples, 1152);
        std::vector<Bytes> read;
        mux::graph::SourcePacket packet;
        int result;
        while ((result = source.next(packet)) == 1) {
            EXPECT_EQ(packet.start, static_cast<std::int64_t>(read.size()) * 1152);
            read.push_back(packet.data);
        }
        EXPECT_EQ(result, 0) << source.error();
        EXPECT_TRUE(read == frames);
        EXPECT_TRUE(packet.last);
    }
}

// An AVI cut out of a longer one may begin its MP3 stream inside a frame:
// the stream begins at its first whole frame, which plays as late as the
// bytes before it last (200 bytes at 128 kbit/s: 12.5 ms, 551 samples). A
// sync pattern inside those bytes is no frame, as the frame it would be
// is followed by none. Past 64 KiB without a frame there is none.
TEST(AviStreamBytes, AStreamThatBeginsInsideAFrameBeginsAtItsFirstWholeFrame) {
    const std::vector<Bytes> frames = mp3_frames(12);
    Bytes tail(200, 0x55);
    tail[50] = 0xFF;
    tail[51] = 0xFB;
    tail[52] = 0x90;
    struct Row {
        const char* what;
        Bytes before;
        bool opened;
        std::int64_t start;
    };
    for (const Row& row : {Row{"the end of a frame", tail, true, 551},
                           Row{"64 KiB of no frame", Bytes(70000, 0x55), false, 0}}) {
        SCOPED_TRACE(row.what);
        std::vector<Bytes> stream = {row.before};
        stream.insert(stream.end(), frames.begin(), frames.end());
        testing_support::TempDir dir;
        const std::string avi = avi_of(dir, stream, {1000});
        mux::graph::AudioFileSource source;
        const auto opened = source.open_avi_stream(avi.c_str(), 1);
        EXPECT_EQ(opened == mux::graph::AudioFileSource::AviOpen::opened, row.opened) << source.error();
        if (!row.opened) continue;
        EXPECT_EQ(source.start_samples(), row.start);
        std::vector<Bytes> read;
        mux::graph::SourcePacket packet;
        while (source.next(packet) == 1) read.push_back(packet.data);
        EXPECT_TRUE(read == frames);
    }
}

TEST(AviStreamBytes, SeeksToAnyByteOfTheStream) {
    const std::vector<Bytes> frames = mp3_frames(6);
    Bytes stream;
    for (const Bytes& frame : frames) stream.insert(stream.end(), frame.begin(), frame.end());
    testing_support::TempDir dir;
    mux::graph::AviStreamBytes bytes;
    ASSERT_TRUE(bytes.open(avi_of(dir, frames, {700, 0, 50}).c_str(), 1));
    EXPECT_EQ(bytes.length(), stream.size());
    for (const std::size_t offset : {std::size_t{0}, std::size_t{699}, std::size_t{700}, std::size_t{751}, stream.size() - 1}) {
        SCOPED_TRACE(offset);
        ASSERT_TRUE(bytes.seek(offset));
        Bytes got(stream.size());
        got.resize(bytes.read(got.data(), got.size()));
        EXPECT_TRUE(got == Bytes(stream.begin() + static_cast<std::ptrdiff_t>(offset), stream.end()));
        EXPECT_FALSE(bytes.failed());
    }
    EXPECT_TRUE(bytes.seek(stream.size()));
    std::uint8_t byte = 0;
    EXPECT_EQ(bytes.read(&byte, 1), 0u);
    EXPECT_FALSE(bytes.seek(stream.size() + 1));
}

}  // namespace
