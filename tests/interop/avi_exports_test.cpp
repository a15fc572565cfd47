// The exported AVI functions on files that ffmpeg wrote, checked against the
// video packets that ffprobe reports for the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convkit/convkit.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::CName;
using testing_support::run_tool;
using testing_support::TempDir;

namespace {

// The first video stream as ffprobe sees it. Frames that ffprobe shows no
// packet for (the empty "drop" frames ffmpeg writes beside MP3) are frames
// of the stream all the same, of size 0.
struct VideoPackets {
    std::uint32_t rate = 0, scale = 0;  // from the stream's time base, scale/rate
    std::int32_t frame_count = 0;       // the stream header's length
    std::vector<std::int32_t> sizes;
    std::set<std::int32_t> key_frames;
};

VideoPackets probe(const std::string& path) {
    VideoPackets video;
    const auto stream = run_tool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                  "stream=time_base,nb_frames", "-of", "csv=p=0", path});
    EXPECT_EQ(stream.exit_status, 0) << stream.err;
    char slash = 0, comma = 0;
    std::istringstream(stream.out) >> video.scale >> slash >> video.rate >> comma >> video.frame_count;
    video.sizes.assign(static_cast<std::size_t>(video.frame_count), 0);

    const auto packets = run_tool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                   "packet=pts,size,flags", "-of", "csv=p=0", path});
    EXPECT_EQ(packets.exit_status, 0) << packets.err;
    std::istringstream lines(packets.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::int32_t pts = 0, size = 0;
        std::string flags;
        std::istringstream fields(line);
        fields >> pts >> comma >> size >> comma >> flags;
        EXPECT_TRUE(pts >= 0 && pts < video.frame_count) << line;
        if (pts < 0 || pts >= video.frame_count) continue;
        video.sizes[static_cast<std::size_t>(pts)] = size;
        if (!flags.empty() && flags[0] == 'K') video.key_frames.insert(pts);
    }
    return video;
}

double whole_rate(const VideoPackets& video) { return static_cast<double>(video.rate / video.scale); }

std::int32_t key_at_or_before(const VideoPackets& video, std::int32_t position) {
    auto it = video.key_frames.upper_bound(position);
    return it == video.key_frames.begin() ? -1 : *std::prev(it);
}

std::int32_t key_at_or_after(const VideoPackets& video, std::int32_t position) {
    auto it = video.key_frames.lower_bound(position);
    return it == video.key_frames.end() ? -1 : *it;
}

// The answers the packets imply: the nearer of the key frames around the
// target at the whole-number rate, the later on a tie…
long expected_key_frame(const VideoPackets& video, int seconds) {
    const std::int32_t target = seconds <= 0 ? 0 : static_cast<std::int32_t>(seconds * whole_rate(video));
    const std::int32_t previous = key_at_or_before(video, target - 1);
    const std::int32_t next = key_at_or_after(video, target + 1);
    return std::abs(next - target) <= std::abs(previous - target) ? next : previous;
}

// …and the key frame before the first frame whose video so far, with the
// audio of its time, passes 99.5 % of the limit; -99 when all fits.
long expected_budget_frame(const VideoPackets& video, std::int64_t limit, int audio_kbps) {
    const double audio_per_frame = (audio_kbps / 8) * 1024.0 / whole_rate(video);
    std::int64_t video_bytes = 0;
    for (std::int32_t i = 0; i < video.frame_count; ++i) {
        video_bytes += video.sizes[static_cast<std::size_t>(i)];
        if (video_bytes + std::trunc(i * audio_per_frame) > limit * 0.995) return key_at_or_before(video, i - 1);
    }
    return -99;
}

struct Made {
    const char* name;
    std::vector<std::string> ffmpeg_args;  // between the inputs and the output name
    bool with_audio;
    bool cut_index;  // keep a copy without its idx1 chunk
};

void PrintTo(const Made& made, std::ostream* out) { *out << made.name; }

class FfmpegAvi : public testing::TestWithParam<Made> {
protected:
    static void SetUpTestSuite() {
        if (!testing_support::tool_available("ffmpeg") || !testing_support::tool_available("ffprobe")) return;
        dir_ = new TempDir;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // Makes the file once per parameter; returns its path, or "" to skip.
    std::string make(const Made& made) {
        if (dir_ == nullptr) return "";
        const std::string path = dir_->file(std::string(made.name) + ".avi");
        if (testing_support::file_exists(path)) return path;
        std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                                         "-i", "testsrc=size=96x64:rate=" + rate_of(made) + ":duration=12"};
        if (made.with_audio) argv.insert(argv.end(), {"-f", "lavfi", "-i", "sine=frequency=330:duration=12"});
        argv.insert(argv.end(), made.ffmpeg_args.begin(), made.ffmpeg_args.end());
        argv.push_back(path);
        const auto result = run_tool(argv);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return path;
    }

    static std::string rate_of(const Made& made) {
        for (std::size_t i = 0; i + 1 < made.ffmpeg_args.size(); ++i)
            if (made.ffmpeg_args[i] == "-r") return made.ffmpeg_args[i + 1];
        return "25";
    }

    // A copy that ends before its idx1 chunk, the way a capture cut short
    // or a careless copy leaves it: the reader must rebuild the index.
    std::string without_index(const std::string& path) {
        auto bytes = testing_support::read_file(path);
        const std::string tag = "idx1";
        for (std::size_t at = bytes.size() - 8; at > 12; --at) {
            if (std::equal(tag.begin(), tag.end(), bytes.begin() + static_cast<long>(at))) {
                bytes.resize(at);
                break;
            }
        }
        const std::string copy = path + ".noindex.avi";
        testing_support::write_file(copy, bytes);
        return copy;
    }

    static TempDir* dir_;
};

TempDir* FfmpegAvi::dir_ = nullptr;

void check_against_packets(const std::string& path, const VideoPackets& video) {
    SCOPED_TRACE(path);
    ASSERT_GT(video.frame_count, 0);
    ASSERT_FALSE(video.key_frames.empty());

    double frame_rate = -1;
    long frame_count = -1, duration = -1;
    EXPECT_EQ(get_avi_info(CName(path), &frame_rate, &frame_count, &duration), 0);
    EXPECT_EQ(frame_rate, whole_rate(video));
    EXPECT_EQ(frame_count, video.frame_count);
    EXPECT_EQ(duration, static_cast<long>(video.frame_count / whole_rate(video)));

    for (int seconds = -1; seconds <= duration + 2; ++seconds) {
        long key_frame = -99;
        double rate = -1;
        EXPECT_EQ(get_nearest_keyframe(CName(path), seconds, &key_frame, &rate), 0);
        EXPECT_EQ(key_frame, expected_key_frame(video, seconds)) << "seconds " << seconds;
        EXPECT_EQ(rate, whole_rate(video));
    }

    std::int64_t video_total = 0;
    for (auto size : video.sizes) video_total += size;
    for (double share : {0.0, 0.05, 0.3, 0.5, 0.77, 0.99, 1.5, 3.0}) {
        for (int audio_kbps : {0, 128, 448}) {
            const auto limit = static_cast<std::int64_t>(share * static_cast<double>(video_total));
            long frame = -99;
            EXPECT_EQ(filesize2frame(CName(path), static_cast<long>(limit), audio_kbps, &frame), 0);
            EXPECT_EQ(frame, expected_budget_frame(video, limit, audio_kbps))
                << "limit " << limit << " audio " << audio_kbps;
        }
    }
}

TEST_P(FfmpegAvi, AnswersAgreeWithFfprobesPackets) {
    const std::string path = make(GetParam());
    if (path.empty()) GTEST_SKIP() << "ffmpeg or ffprobe is not installed";
    const VideoPackets video = probe(path);
    check_against_packets(path, video);
    if (GetParam().cut_index) check_against_packets(without_index(path), video);
}

const std::vector<std::string> xvid = {"-c:v", "mpeg4", "-vtag", "XVID", "-sc_threshold", "0"};

std::vector<std::string> with(std::vector<std::string> base, const std::vector<std::string>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

INSTANTIATE_TEST_SUITE_P(
    Files, FfmpegAvi,
    testing::Values(Made{"pal_g50", with(xvid, {"-g", "50"}), false, true},
                    Made{"ntsc_g12_mp3", with(xvid, {"-r", "30000/1001", "-g", "12", "-c:a", "libmp3lame",
                                                     "-b:a", "64k"}),
                         true, true},
                    Made{"film_g100_ac3", with(xvid, {"-r", "24000/1001", "-g", "100", "-c:a", "ac3", "-b:a",
                                                      "192k"}),
                         true, false},
                    Made{"pal_g7_mp3", with(xvid, {"-g", "7", "-c:a", "libmp3lame", "-b:a", "128k"}), true,
                         false}),
    [](const testing::TestParamInfo<Made>& info) { return std::string(info.param.name); });

}  // namespace
