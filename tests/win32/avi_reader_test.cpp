// convkit's RIFF frame reader beside the platform's AVIFile (Wine's
// avifil32 here) on the same files: stream facts, formats, frame sizes and
// bytes, and key frames where AVIFile reads them from the index. One
// translation unit holds <windows.h>, <vfw.h> and convkit's RIFF and AVI
// headers, so no name of those headers is one of the platform's macros.
#include <windows.h>
#include <vfw.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "avi/avi_file_service.h"
#include "avi/int32_math.h"
#include "avi/riff/riff_avi_file_service.h"
#include "formats/riff/avi_headers.h"
#include "formats/riff/frame_reader.h"
#include "formats/riff/idx1_index.h"
#include "formats/riff/odml_index.h"
#include "support/avi_fixtures.h"
#include "support/temp_dir.h"

using formats::riff::FrameReader;
using formats::riff::IndexEntry;
using formats::riff::OpenStatus;

namespace {

void expect_reader_agrees_with_avifile(const std::string& path) {
    SCOPED_TRACE(path);
    AVIFileInit();
    PAVIFILE file = nullptr;
    ASSERT_EQ(AVIFileOpenA(&file, path.c_str(), OF_READ, nullptr), 0);
    AVIFILEINFOA file_info = {};
    ASSERT_EQ(AVIFileInfoA(file, &file_info, sizeof file_info), 0);
    ASSERT_GT(file_info.dwStreams, 0u);
    for (DWORD s = 0; s < file_info.dwStreams; ++s) {
        SCOPED_TRACE("stream " + std::to_string(s));
        PAVISTREAM stream = nullptr;
        ASSERT_EQ(AVIFileGetStream(file, &stream, 0, static_cast<LONG>(s)), 0);
        AVISTREAMINFOA info = {};
        ASSERT_EQ(AVIStreamInfoA(stream, &info, sizeof info), 0);
        FrameReader reader;
        ASSERT_EQ(reader.open(path.c_str(), s), OpenStatus::opened);
        const auto& header = reader.stream().header;
        EXPECT_EQ(header.fccType, info.fccType);

        LONG format_size = 0;
        ASSERT_EQ(AVIStreamReadFormat(stream, AVIStreamStart(stream), nullptr, &format_size), 0);
        std::vector<std::uint8_t> format(static_cast<std::size_t>(format_size));
        ASSERT_EQ(AVIStreamReadFormat(stream, AVIStreamStart(stream), format.data(), &format_size), 0);
        EXPECT_EQ(reader.stream().format, format);

        if (info.fccType == streamtypeVIDEO) {
            // (AVIFile gives audio its own scale and rate, from the format.)
            EXPECT_EQ(header.dwScale, info.dwScale);
            EXPECT_EQ(header.dwRate, info.dwRate);
            EXPECT_EQ(reader.stream().bitmap_info().biWidth, reinterpret_cast<BITMAPINFOHEADER*>(format.data())->biWidth);
            // AVIFile keeps idx1's key flags unless avih says the chunk ids tell.
            const bool keys_from_index = (reader.headers().main.dwFlags & formats::riff::kAviTrustChunkType) == 0;
            ASSERT_EQ(reader.index().size(), static_cast<std::size_t>(AVIStreamLength(stream)));
            std::vector<std::uint8_t> theirs, ours;
            IndexEntry frame;
            for (LONG i = 0; reader.next(frame); ++i) {
                LONG bytes = -1;
                ASSERT_EQ(AVIStreamRead(stream, i, 1, nullptr, 0, &bytes, nullptr), 0) << "frame " << i;
                ASSERT_EQ(static_cast<LONG>(frame.size), bytes) << "frame " << i;
                theirs.assign(frame.size, 0);
                ours.assign(frame.size, 1);
                if (bytes > 0) {
                    ASSERT_EQ(AVIStreamRead(stream, i, 1, theirs.data(), bytes, &bytes, nullptr), 0) << "frame " << i;
                }
                ASSERT_TRUE(reader.read(frame, ours.data(), ours.size())) << "frame " << i;
                EXPECT_EQ(ours, theirs) << "frame " << i;
                if (keys_from_index) {
                    EXPECT_EQ(frame.key, AVIStreamIsKeyFrame(stream, i) != FALSE) << "frame " << i;
                }
            }
        } else {
            EXPECT_EQ(reader.stream().wave_format().nSamplesPerSec,
                      reinterpret_cast<WAVEFORMATEX*>(format.data())->nSamplesPerSec);
        }
        AVIStreamRelease(stream);
    }
    AVIFileRelease(file);
    AVIFileExit();
}

// Wine's AVIFile leaves the thread's component model initialised after this
// comparison (seen under Wine 8); a thread of its own keeps that from the
// tests that check COM's state after a call.
void on_own_thread(const std::string& path) {
    std::thread thread([&] { expect_reader_agrees_with_avifile(path); });
    thread.join();
}

}  // namespace

TEST(FrameReaderBesideAvifile, FfmpegSample) { on_own_thread(std::string("Z:") + CONVKIT_AVI_SAMPLE); }

TEST(FrameReaderBesideAvifile, SyntheticFileWithDropFramesAndAudio) {
    testing_support::AviPlan plan;
    testing_support::AviStreamPlan video;
    video.frames = testing_support::frames_with_gop(60, 12, 700);
    for (std::size_t i = 0; i < video.frames.size(); ++i) {
        video.frames[i].size += static_cast<std::uint32_t>(i * 3);
        video.frames[i].head = {0x5A, static_cast<std::uint8_t>(i), 0x5A};
    }
    video.frames[9] = testing_support::AviFrame{};  // a dropped frame
    plan.streams = {video, testing_support::mp3_audio(80)};
    plan.avih_flags = 0x10;  // HASINDEX only: key frames from idx1
    testing_support::TempDir dir;
    const std::string path = dir.file("f.avi");
    testing_support::write_avi(path, plan);
    on_own_thread(path);
}
