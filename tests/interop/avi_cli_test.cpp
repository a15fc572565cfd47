// The convkit tool's AVI commands, run as a user runs them, on the bundled
// ffmpeg-made sample: their answers are the library's, their exit statuses
// say what went wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "convkit/convkit.h"
#include "support/avi_fixtures.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::CName;
using testing_support::run_tool;

namespace {

const std::string kTool = CONVKIT_TOOL;
const std::string kSample = CONVKIT_AVI_SAMPLE;

std::string line_of(const std::string& key, long value) { return key + ": " + std::to_string(value) + "\n"; }

}  // namespace

TEST(AviCli, AnswersAreTheLibrarys) {
    double rate = 0;
    long count = 0, duration = 0;
    get_avi_info(CName(kSample), &rate, &count, &duration);
    ASSERT_GT(count, 0);
    const auto info = run_tool({kTool, "avi-info", kSample});
    EXPECT_EQ(info.exit_status, 0) << info.err;
    EXPECT_NE(info.out.find(line_of("frame_count", count)), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(line_of("duration_whole_seconds", duration)), std::string::npos) << info.out;

    long key_frame = -99;
    get_nearest_keyframe(CName(kSample), 5, &key_frame, &rate);
    const auto nearest = run_tool({kTool, "keyframe", kSample, "0:05"});
    EXPECT_EQ(nearest.exit_status, 0) << nearest.err;
    EXPECT_NE(nearest.out.find(line_of("key_frame", key_frame)), std::string::npos) << nearest.out;

    long frame = -99;
    filesize2frame(CName(kSample), 60000, 32, &frame);
    ASSERT_GE(frame, 0);
    const auto budget = run_tool({kTool, "--json", "size-to-frame", kSample, "60kB", "32"});
    EXPECT_EQ(budget.exit_status, 0) << budget.err;
    EXPECT_NE(budget.out.find("\"frame\": " + std::to_string(frame)), std::string::npos) << budget.out;

    // Sizes past 2 GiB are the POSIX library's to take: the sample fits.
    const auto large = run_tool({kTool, "size-to-frame", kSample, "4.7GB", "128"});
    EXPECT_EQ(large.exit_status, 0) << large.err;
    EXPECT_NE(large.out.find("size_limit_bytes: 4700000000\n"), std::string::npos) << large.out;
    EXPECT_NE(large.out.find("fits: yes\n"), std::string::npos) << large.out;
}

TEST(AviCli, ExitStatuses) {
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"avi-info", kSample + ".absent"}, 1},
        {{"keyframe", kSample + ".absent", "5"}, 1},
        {{"size-to-frame", kSample + ".absent", "700MiB", "128"}, 1},
        {{"keyframe", kSample, "1.5"}, 2},        // whole seconds only
        {{"keyframe", kSample, "soon"}, 2},
        {{"keyframe", kSample, "85899346"}, 2},  // frame 2,147,483,650 at 25 fps: past 32 bits
        {{"size-to-frame", kSample, "lots", "128"}, 2},
        {{"size-to-frame", kSample, "700MiB", "-1"}, 2},
        {{"size-to-frame", kSample, "700MiB"}, 2},
        {{"avi-info"}, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {kTool};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto result = run_tool(argv);
        EXPECT_EQ(result.exit_status, c.status) << c.args[0] << " " << (c.args.size() > 2 ? c.args[2] : "");
        EXPECT_FALSE(result.err.empty()) << "a failure says why";
    }
}

// Up to the last time whose frame 32 bits hold, a time past the end is
// answered as the end is: with the last key frame, not with one near the start.
TEST(AviCli, KeyframePastTheEndIsTheLastKeyFrame) {
    const auto end = run_tool({kTool, "keyframe", kSample, "100000"});
    ASSERT_EQ(end.exit_status, 0) << end.err;
    const std::size_t at = end.out.find("\nkey_frame: ");
    ASSERT_NE(at, std::string::npos) << end.out;
    const std::string last = end.out.substr(at, end.out.find('\n', at + 1) - at);
    const auto limit = run_tool({kTool, "keyframe", kSample, "85899345"});  // frame 2,147,483,625
    EXPECT_EQ(limit.exit_status, 0) << limit.err;
    EXPECT_NE(limit.out.find(last + "\n"), std::string::npos) << last << "\n" << limit.out;
    const auto past = run_tool({kTool, "keyframe", kSample, "85899346"});
    EXPECT_NE(past.err.find("past the last frame number an AVI can have (2147483647)"), std::string::npos) << past.err;
    EXPECT_TRUE(past.out.empty()) << past.out;
}

// Files that are no AVI, or hold no video, are failures with the reason,
// not figures of 1.0 frames per second and 0 frames.
TEST(AviCli, RefusesFilesWithoutVideo) {
    testing_support::TempDir dir;
    const std::string text = dir.file("notes.txt"), empty = dir.file("empty.avi"), wave = dir.file("sound.wav"),
                      mkv = dir.file("film.mkv"), audio_only = dir.file("audio.avi");
    testing_support::write_file(text, std::string("not a film\n"));
    testing_support::write_file(empty, std::string());
    // A RIFF file of another form, and the EBML magic that opens a Matroska file.
    testing_support::write_file(wave, std::string("RIFF\x04\x00\x00\x00WAVE", 12));
    testing_support::write_file(mkv, std::string("\x1a\x45\xdf\xa3\x9f\x42\x86\x81\x01", 9));
    testing_support::AviPlan plan;
    plan.streams = {testing_support::mp3_audio(40)};
    testing_support::write_avi(audio_only, plan);
    const struct {
        std::string file, reason;
    } files[] = {
        {text, "is not an AVI file"},  {empty, "is not an AVI file"},  {"/dev/null", "is not an AVI file"},
        {wave, "is not an AVI file"},  {mkv, "is not an AVI file"},    {audio_only, "has no video stream"},
    };
    for (const auto& f : files) {
        for (const std::vector<std::string>& words : {std::vector<std::string>{"avi-info", f.file},
                                                      {"keyframe", f.file, "5"},
                                                      {"size-to-frame", f.file, "1MB", "128"}}) {
            std::vector<std::string> argv = {kTool};
            argv.insert(argv.end(), words.begin(), words.end());
            const auto r = run_tool(argv);
            EXPECT_EQ(r.exit_status, 1) << words[0] << " " << f.file << ": " << r.out;
            EXPECT_NE(r.err.find(f.reason), std::string::npos) << words[0] << " " << f.file << ": " << r.err;
            EXPECT_TRUE(r.out.empty()) << r.out;
        }
    }
}

// A download that stopped halfway: the header promises 501 frames, 253 are
// there. A limit those frames reach is answered; one they do not reach is
// no answer, and the tool says why; the file's facts are those of the
// frames there.
TEST(AviCli, IncompleteFile) {
    testing_support::TempDir dir;
    const std::string whole = dir.file("whole.avi"), part = dir.file("part.avi");
    testing_support::AviPlan plan;
    testing_support::AviStreamPlan video;
    video.frames = testing_support::frames_with_gop(501, 50, 1000);
    // Without its index the file's key frames come from the frames' VOPs.
    for (auto& frame : video.frames) frame.head = testing_support::mpeg4_frame_head(frame.key ? 0 : 1, frame.key);
    plan.streams = {video};
    const auto layout = testing_support::write_avi(whole, plan);
    testing_support::Bytes bytes = testing_support::read_file(whole);
    bytes.resize(static_cast<std::size_t>(layout.chunk_offsets[0][253]));
    testing_support::write_file(part, bytes);
    if (testing_support::tool_available("ffprobe")) {
        const auto probe = run_tool({"ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0",
                                     "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", part});
        EXPECT_EQ(probe.out, "253\n");
    }

    auto r = run_tool({kTool, "size-to-frame", part, "120000", "0"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("frame: 100\n"), std::string::npos) << r.out;
    r = run_tool({kTool, "size-to-frame", part, "700MiB", "128"});
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_EQ(r.err, "convkit size-to-frame: '" + part +
                         "' is incomplete: its header counts 501 video frames, only 253 are there, and those fit in "
                         "700MiB\n");
    r = run_tool({kTool, "keyframe", part, "9"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("key_frame: 250\n"), std::string::npos) << r.out;
    // avi-info reports the frames there, and warns; of the whole file it
    // says nothing more than its figures.
    r = run_tool({kTool, "avi-info", part});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("frame_count: 253\nduration_seconds: 10.120\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "convkit avi-info: warning: '" + part +
                         "' is incomplete: its header counts 501 video frames, only 253 are there\n");
    // In JSON the warning is the object's; --quiet silences it.
    r = run_tool({kTool, "--json", "avi-info", part});
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("\"warnings\": [\"'" + part + "' is incomplete: its header counts 501 video frames"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(run_tool({kTool, "-q", "avi-info", part}).err, "");
    r = run_tool({kTool, "avi-info", whole});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("frame_count: 501\nduration_seconds: 20.040\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
}

// Times come from the stream's true rate (rate/scale); the library's whole
// number only turns the given seconds into the frame it searches around.
// On 24000/1001 video 300 s is frame 6900 to the library; its nearest key
// frame, 6960, begins at 290.290 s (at the whole rate: 302.61 s). A frame's
// time is its start rounded up to the millisecond, so that it lies within
// the frame. At 0 s the answer is frame 0's key frame, not the library's -1.
TEST(AviCli, KeyFrameTimesAtTheTrueRate) {
    testing_support::TempDir dir;
    struct Case {
        std::uint32_t rate, scale;
        std::size_t frames, gop;
        const char* seconds;
        const char* key_frame;
        const char* key_frame_time;
        const char* frame_rate;
        const char* frame_rate_whole;
        // --true-rate's: the frame shown at the time, its nearest key frame.
        const char* true_target_frame;
        const char* true_key_frame_time;
    } cases[] = {
        {24000, 1001, 7500, 240, "300", "6960", "0:04:50.290", "23.976024", "23", "7192", "0:05:00.300"},
        {24000, 1001, 100, 7, "1", "21", "0:00:00.876", "23.976024", "23", "23", "0:00:00.876"},  // 875.875 ms
        {25, 1, 1000, 250, "12", "250", "0:00:10.000", "25.000000", "25", "300", "0:00:10.000"},
        {30000, 1001, 900, 30, "0", "0", "0:00:00.000", "29.970030", "29", "0", "0:00:00.000"},
        {30000, 1001, 900, 30, "29", "840", "0:00:28.028", "29.970030", "29", "869", "0:00:29.029"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + "/" + std::to_string(c.scale) + " at " + c.seconds + " s");
        const std::string path = dir.file("f.avi");
        testing_support::AviPlan plan;
        testing_support::AviStreamPlan video;
        video.rate = c.rate;
        video.scale = c.scale;
        video.frames = testing_support::frames_with_gop(c.frames, c.gop, 64);
        plan.streams = {video};
        testing_support::write_avi(path, plan);
        const auto r = run_tool({kTool, "keyframe", path, c.seconds, "--true-rate"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        for (const auto& [key, value] : {std::pair{"key_frame", c.key_frame}, {"key_frame_time", c.key_frame_time},
                                         {"frame_rate", c.frame_rate}, {"frame_rate_whole", c.frame_rate_whole},
                                         {"true_rate_target_frame", c.true_target_frame},
                                         {"true_rate_key_frame_time", c.true_key_frame_time}})
            EXPECT_NE(r.out.find(std::string("\n") + key + ": " + value + "\n"), std::string::npos) << key << "\n"
                                                                                                   << r.out;
        // avi-info's true duration beside the library's whole seconds.
        const auto info = run_tool({kTool, "avi-info", path});
        const double seconds = static_cast<double>(c.frames) * c.scale / c.rate;
        char duration[32];
        std::snprintf(duration, sizeof duration, "\nduration_seconds: %.3f\n", seconds);
        EXPECT_NE(info.out.find(duration), std::string::npos) << info.out;
    }
}

// --true-rate's key frame is the one ffprobe shows nearest to the time: on
// ffmpeg's 24000/1001 video, 60 s is frame 1438 (the library's whole rate
// makes it 1380, 2.5 s early); ffprobe lists the key frames.
TEST(AviCli, TrueRateKeyFrameAsFfprobeShowsIt) {
    if (!testing_support::tool_available("ffmpeg") || !testing_support::tool_available("ffprobe"))
        GTEST_SKIP() << "ffmpeg or ffprobe is not installed";
    testing_support::TempDir dir;
    const std::string avi = dir.file("film.avi");
    ASSERT_EQ(run_tool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=24000/1001", "-t", "70",
                        "-c:v", "mpeg4", "-g", "24", avi})
                  .exit_status,
              0);
    const auto probe = run_tool({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                 "packet=pts_time,flags", "-of", "csv=p=0", avi});
    ASSERT_EQ(probe.exit_status, 0) << probe.err;
    // The key frame nearest to the frame shown at 60 s, the later on a tie.
    const double target = std::floor(60.0 * 24000 / 1001);
    long nearest = -1;
    std::istringstream packets(probe.out);
    for (std::string line; std::getline(packets, line);) {
        if (line.find(",K") == std::string::npos) continue;
        const long frame = std::lround(std::stod(line) * 24000 / 1001);
        if (frame != target && (nearest < 0 || std::fabs(frame - target) <= std::fabs(nearest - target)))
            nearest = frame;
    }
    ASSERT_GT(nearest, 0) << probe.out;
    const auto r = run_tool({kTool, "keyframe", avi, "60", "--true-rate"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("\ntrue_rate_target_frame: 1438\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(line_of("\ntrue_rate_key_frame", nearest)), std::string::npos) << nearest << "\n" << r.out;
    EXPECT_NE(r.out.find("\ntarget_frame: 1380\n"), std::string::npos) << r.out;
}
