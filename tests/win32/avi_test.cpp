// The AVI exports of the DLL, answering through the platform's AVIFile
// (Wine's avifil32 here): on the synthetic files of the POSIX tests they
// must give the same answers, and on the bundled ffmpeg-made sample the
// facts and frame sizes must agree with the video packets that ffprobe
// reported for it when the harness was built.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convkit_dll.h"
#include "support/avi_export_cases.h"
#include "support/files.h"
#include "support/temp_dir.h"

using testing_support::AviExportCase;
using testing_support::AviService;
using testing_support::CName;
using testing_support::TempDir;

namespace {

using GetAviInfoFn = int(__cdecl*)(char*, double*, long*, long*);
using GetNearestKeyframeFn = int(__cdecl*)(char*, int, long*, double*);
using Filesize2FrameFn = int(__cdecl*)(char*, long, int, long*);

constexpr const char kGetAviInfo[] = "?get_avi_info@@YAHPADPANPAJ2@Z";
constexpr const char kGetNearestKeyframe[] = "?get_nearest_keyframe@@YAHPADHPAJPAN@Z";
constexpr const char kFilesize2Frame[] = "?filesize2frame@@YAHPADJHPAJ@Z";

// Build-tree paths are POSIX paths; Wine's Z: drive is the POSIX root.
std::string wine_path(const char* posix_path) { return std::string("Z:") + posix_path; }

// ffprobe's view of the sample's video: "scale/rate,length" then one
// "pts,size,flags" line per packet.
struct SampleVideo {
    std::uint32_t rate = 0, scale = 0;
    std::int32_t frame_count = 0;
    std::int64_t total_bytes = 0;
    std::set<std::int32_t> key_frames;
};

SampleVideo read_probe(const std::string& stream_csv, const std::string& packets_csv) {
    SampleVideo video;
    char separator = 0;
    std::ifstream(stream_csv) >> video.scale >> separator >> video.rate >> separator >> video.frame_count;
    std::ifstream packets(packets_csv);
    std::string line;
    while (std::getline(packets, line)) {
        std::int32_t pts = 0, size = 0;
        std::string flags;
        std::istringstream(line) >> pts >> separator >> size >> separator >> flags;
        video.total_bytes += size;
        if (!flags.empty() && flags[0] == 'K') video.key_frames.insert(pts);
    }
    return video;
}

class AviSample : public testing::Test {
protected:
    void SetUp() override {
        video_ = read_probe(wine_path(CONVKIT_AVI_SAMPLE_STREAM), wine_path(CONVKIT_AVI_SAMPLE_PACKETS));
        ASSERT_GT(video_.frame_count, 0) << "no ffprobe figures for the sample";
    }
    SampleVideo video_;
    std::string sample_ = wine_path(CONVKIT_AVI_SAMPLE);
};

}  // namespace

TEST_F(AviSample, FactsAgreeWithFfprobe) {
    auto get_avi_info = ConvkitDll::get().bind<GetAviInfoFn>(kGetAviInfo);
    ASSERT_NE(get_avi_info, nullptr);
    double frame_rate = -1;
    long frame_count = -1, duration = -1;
    EXPECT_EQ(get_avi_info(CName(sample_), &frame_rate, &frame_count, &duration), 0);
    const double whole_rate = static_cast<double>(video_.rate / video_.scale);
    EXPECT_EQ(frame_rate, whole_rate);
    EXPECT_EQ(frame_count, video_.frame_count);
    EXPECT_EQ(duration, static_cast<long>(video_.frame_count / whole_rate));

    EXPECT_EQ(get_avi_info(CName(sample_ + ".absent"), &frame_rate, &frame_count, &duration), 0);
    EXPECT_EQ(frame_rate, 1.0);
    EXPECT_EQ(frame_count, 0);
    EXPECT_EQ(duration, 0);
}

// The walk adds the size of every frame through AVIStreamRead with no
// buffer: a limit whose threshold holds exactly the video fits, one just
// under it does not.
TEST_F(AviSample, FrameSizesSumToFfprobesPackets) {
    auto filesize2frame = ConvkitDll::get().bind<Filesize2FrameFn>(kFilesize2Frame);
    ASSERT_NE(filesize2frame, nullptr);
    long fitting = static_cast<long>(video_.total_bytes / 0.995);
    while (fitting * 0.995 < video_.total_bytes) ++fitting;
    long frame = -99;
    EXPECT_EQ(filesize2frame(CName(sample_), fitting, 0, &frame), 0);
    EXPECT_EQ(frame, -99) << "everything fits in " << fitting;
    EXPECT_EQ(filesize2frame(CName(sample_), fitting - 2, 0, &frame), 0);
    EXPECT_NE(frame, -99) << "the last frame passes " << fitting - 2;
    EXPECT_EQ(filesize2frame(CName(sample_), -1, 0, &frame), -1);
}

// Wine's AVIFile drops idx1's key-frame flags when avih carries
// AVIF_TRUSTCKTYPE, as ffmpeg's files do, and then knows frame 0 as the only
// key frame. The answer is still one of the file's key frames (or the -1 of
// a search that found none), which is all this checks here; the key-frame
// positions themselves are checked against ffprobe on the POSIX reader.
TEST_F(AviSample, NearestKeyframeIsAKeyFrameOfTheFile) {
    auto get_nearest_keyframe = ConvkitDll::get().bind<GetNearestKeyframeFn>(kGetNearestKeyframe);
    ASSERT_NE(get_nearest_keyframe, nullptr);
    for (int seconds : {1, 5, 11, 100}) {
        long key_frame = -99;
        double frame_rate = -1;
        EXPECT_EQ(get_nearest_keyframe(CName(sample_), seconds, &key_frame, &frame_rate), 0);
        EXPECT_EQ(frame_rate, static_cast<double>(video_.rate / video_.scale));
        EXPECT_TRUE(key_frame == -1 || video_.key_frames.count(key_frame) == 1)
            << "seconds " << seconds << ": " << key_frame;
    }
    long key_frame = -99;
    double frame_rate = -1;
    EXPECT_EQ(get_nearest_keyframe(CName(sample_ + ".absent"), 5, &key_frame, &frame_rate), 0);
    EXPECT_EQ(frame_rate, 1.0);
    EXPECT_EQ(key_frame, -99) << "no stream opened, nothing written";
}

// The facts are the first video stream's, not AVIFileInfo's file-level ones
// (the first stream's, whatever its type: 44100 "frames" a second for a
// file whose audio comes first), ffprobe's frame count at 25 a second. A
// WAVE file is no AVI.
TEST(AviExports, RateIsTheFirstVideoStreamsAndAWaveFileIsNoAvi) {
    auto get_avi_info = ConvkitDll::get().bind<GetAviInfoFn>(kGetAviInfo);
    auto get_nearest_keyframe = ConvkitDll::get().bind<GetNearestKeyframeFn>(kGetNearestKeyframe);
    ASSERT_TRUE(get_avi_info && get_nearest_keyframe);
    struct Case {
        std::string file;
        double frame_rate;
        long frame_count, duration;
    };
    long frames = 0;
    std::ifstream(wine_path(CONVKIT_AVI_AUDIO_FIRST_FRAMES)) >> frames;
    ASSERT_GT(frames, 0) << "no ffprobe figures for the audio-first AVI";
    for (const Case& c : {Case{wine_path(CONVKIT_AVI_AUDIO_FIRST), 25.0, frames, static_cast<long>(frames / 25.0)},
                          Case{wine_path(CONVKIT_WAVE_TONE), 1.0, 0, 0}}) {
        SCOPED_TRACE(c.file);
        double frame_rate = -1;
        long frame_count = -1, duration = -1;
        EXPECT_EQ(get_avi_info(CName(c.file), &frame_rate, &frame_count, &duration), 0);
        EXPECT_EQ(frame_rate, c.frame_rate);
        EXPECT_EQ(frame_count, c.frame_count);
        EXPECT_EQ(duration, c.duration);
        long key_frame = -99;
        EXPECT_EQ(get_nearest_keyframe(CName(c.file), 1, &key_frame, &frame_rate), 0);
        EXPECT_EQ(frame_rate, c.frame_rate);
    }
}

// Wine's AVIFile and convkit's reader agree on every fact and frame size of
// the files whose index AVIFile reads. Where they part (key-frame flags
// under AVIF_TRUSTCKTYPE, a backward search from past the end) the DLL's
// answer is only checked to be written.
TEST(AviExports, SyntheticFilesAgreeWithThePosixAnswers) {
    auto get_avi_info = ConvkitDll::get().bind<GetAviInfoFn>(kGetAviInfo);
    auto get_nearest_keyframe = ConvkitDll::get().bind<GetNearestKeyframeFn>(kGetNearestKeyframe);
    auto filesize2frame = ConvkitDll::get().bind<Filesize2FrameFn>(kFilesize2Frame);
    ASSERT_TRUE(get_avi_info && get_nearest_keyframe && filesize2frame);
    TempDir dir;
    for (const AviExportCase& c : testing_support::avi_export_cases()) {
        if (!c.platform_reads_index) continue;
        testing_support::expect_avi_export_case(c, dir.file(std::string(c.name) + ".avi"), AviService::platform,
                                                get_avi_info, get_nearest_keyframe, filesize2frame);
    }
}
