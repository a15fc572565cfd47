// --sync as outside tools see it: a delayed audio track starts later to the
// sample in ffmpeg's decoding and still decodes to all of the input's
// samples, an advanced one to all but its first ones; a split keeps them
// in step; subtitles move with their track. ffprobe stays silent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ogm_checks.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Bytes;
using testing_support::run_tool;

const std::string kTool = CONVKIT_TOOL;
const std::string kAvi = std::string(CONVKIT_SAMPLES_DIR) + "film.avi";  // 8 s, a key frame every second
const std::string kOgg = std::string(CONVKIT_SAMPLES_DIR) + "film.ogg";  // 44.1 kHz stereo
constexpr std::size_t kFrameBytes = 4;                                    // oggdec's 16-bit stereo

// The time ffmpeg gives the first decoded audio samples, as it prints it.
std::string first_audio_time(const std::string& file) {
    const auto run = run_tool({"ffmpeg", "-nostdin", "-v", "info", "-i", file, "-map", "0:a", "-af", "ashowinfo", "-f",
                               "null", "-"});
    const std::size_t at = run.err.find("pts_time:");
    return at == std::string::npos ? "" : run.err.substr(at + 9, run.err.find(' ', at) - at - 9);
}

class MuxSync : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"ffmpeg", "ffprobe", "oggdec"})
            if (!testing_support::tool_available(tool)) GTEST_SKIP() << tool << " is not installed";
        input = ogm_checks::vorbis_pcm(kOgg, scratch()).at(0);
    }
    std::string scratch() const { return dir.path().string(); }
    Bytes pcm(const std::string& file) const { return ogm_checks::vorbis_pcm(file, scratch()).at(0); }
    void mux(const std::vector<std::string>& options, const std::string& out) {
        std::vector<std::string> argv = {kTool, "mux", kAvi, kOgg, out};
        argv.insert(argv.end(), options.begin(), options.end());
        const auto run = run_tool(argv);
        ASSERT_EQ(run.exit_status, 0) << run.err;
    }
    testing_support::TempDir dir;
    Bytes input;
};

TEST_F(MuxSync, AudioStartsLaterOrLosesItsStartToTheSample) {
    struct Row {
        const char* ms;
        double first_time;  // of the audio's first sample kept, in ffmpeg's decoding
        std::size_t cut;    // sample frames cut from the start
    };
    for (const Row& row : {Row{"500", 0.5, 0}, Row{"1234", 1.234, 0}, Row{"-500", 0, 22050}, Row{"-20", 0, 882}}) {
        SCOPED_TRACE(row.ms);
        const std::string out = dir.file("synced.ogm");
        mux({"--sync", std::string("1=") + row.ms}, out);
        EXPECT_EQ(ogm_checks::ffprobe_warnings(out), "");
        EXPECT_EQ(ogm_checks::ffmpeg_decode_errors(out), "");
        // A cut start begins with the packet before the first sample kept,
        // whose samples decoders drop: its time lies before 0.
        if (row.cut == 0)
            EXPECT_NEAR(std::stod(first_audio_time(out)), row.first_time, 1.0 / 44100);
        else
            EXPECT_EQ(ogm_checks::start_times(out), std::vector<std::string>(2, "0.000000"));
        EXPECT_TRUE(pcm(out) == Bytes(input.begin() + static_cast<std::ptrdiff_t>(row.cut * kFrameBytes), input.end()));
    }
}

TEST_F(MuxSync, SplitPartsStayInStep) {
    // Delayed by 0.5 s, split at 4 s: the first part holds 3.5 s of audio, the second the rest from 0.
    mux({"--sync", "1=500", "--split-at", "4"}, dir.file("half.ogm"));
    const Bytes first = pcm(dir.file("half0.ogm")), second = pcm(dir.file("half1.ogm"));
    EXPECT_EQ(first.size(), 3 * 44100 * kFrameBytes + 22050 * kFrameBytes);
    Bytes joined = first;
    joined.insert(joined.end(), second.begin(), second.end());
    EXPECT_TRUE(joined == input);
    EXPECT_EQ(first_audio_time(dir.file("half0.ogm")), "0.5");
    EXPECT_EQ(ogm_checks::start_times(dir.file("half1.ogm")), std::vector<std::string>(2, "0.000000"));

    // Delayed by 3 s, split at 2 s: the first part has no audio, the second's starts at 1 s.
    mux({"--sync", "1=3000", "--split-at", "2"}, dir.file("late.ogm"));
    for (const char* part : {"late0.ogm", "late1.ogm"}) {
        EXPECT_EQ(ogm_checks::ffprobe_warnings(dir.file(part)), "") << part;
        EXPECT_EQ(ogm_checks::ffmpeg_decode_errors(dir.file(part)), "") << part;
    }
    EXPECT_TRUE(pcm(dir.file("late0.ogm")).empty());
    EXPECT_EQ(first_audio_time(dir.file("late1.ogm")), "1");
}

TEST_F(MuxSync, SubtitlesMoveWithTheirTrack) {
    const std::string srt = dir.file("film.srt"), out = dir.file("moved.ogm"), back = dir.file("back.srt");
    testing_support::write_file(srt, std::string("1\n00:00:00,500 --> 00:00:02,000\nOne\n\n"
                                                 "2\n00:00:03,000 --> 00:00:04,000\nTwo\n"));
    struct Row {
        const char* ms;
        std::string cues;
    };
    for (const Row& row : {Row{"1000", "1\n00:00:01,500 --> 00:00:03,000\nOne\n\n2\n00:00:04,000 --> 00:00:05,000\nTwo\n\n"},
                           Row{"-1000", "1\n00:00:00,000 --> 00:00:01,000\nOne\n\n2\n00:00:02,000 --> 00:00:03,000\nTwo\n\n"},
                           Row{"-2500", "1\n00:00:00,500 --> 00:00:01,500\nTwo\n\n"}}) {
        mux({"--subtitles", srt, "--sync", std::string("2=") + row.ms}, out);
        ASSERT_EQ(run_tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", out, "-map", "0:s:0", back}).exit_status, 0);
        std::string text;
        for (const auto byte : testing_support::read_file(back))
            if (byte != '\r') text.push_back(static_cast<char>(byte));
        EXPECT_EQ(text, row.cues) << row.ms;
    }
}

TEST_F(MuxSync, OnlyAudioAndSubtitleTracksMove) {
    for (const auto& options : std::vector<std::vector<std::string>>{{"--sync", "0=100"}, {"--sync", "2=100"}}) {
        const auto run = run_tool({kTool, "mux", kAvi, kOgg, dir.file("refused.ogm"), options[0], options[1]});
        EXPECT_EQ(run.exit_status, 1) << options[1];
        EXPECT_NE(run.err.find("cannot be delayed"), std::string::npos) << run.err;
    }
    const auto run = run_tool({kTool, "mux", kAvi, kOgg, dir.file("refused.ogm"), "--sync", "1=soon"});
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_FALSE(testing_support::file_exists(dir.file("refused.ogm")));
}

}  // namespace
