// --audio as outside tools see it: a raw AC-3 file or an MP3 file, made
// here by ffmpeg, becomes an OGM audio stream after the Ogg file's Vorbis
// one that ffmpeg copies back out frame for frame, ogminfo and mkvmerge
// list with its format, mplayer and mpv play to the end, and a split cuts
// to the frame, each part's audio from 0. With the sample AVI (ffmpeg's)
// and one of its shape from GStreamer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "gstreamer_avi.h"
#include "ogm_checks.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Bytes;
using testing_support::run_tool;

const std::string kTool = CONVKIT_TOOL;
const std::string kAvi = std::string(CONVKIT_SAMPLES_DIR) + "film.avi";  // 8 s, a key frame every second
const std::string kOgg = std::string(CONVKIT_SAMPLES_DIR) + "film.ogg";

class MuxAudio : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"ffmpeg", "ffprobe", "ogminfo", "mkvmerge"})
            if (!testing_support::tool_available(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    // An AC-3 file of `seconds` of tone, from ffmpeg's encoder.
    std::string ac3(const std::string& name, const std::string& rate, const std::string& layout,
                    const std::string& bitrate, const std::string& seconds = "8") const {
        const std::string file = dir.file(name);
        const auto run = run_tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                   "sine=frequency=440:sample_rate=" + rate + ":duration=" + seconds, "-af",
                                   "aformat=channel_layouts=" + layout, "-c:a", "ac3", "-b:a", bitrate, file});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        return file;
    }
    // Audio stream `index` of `file` copied out by ffmpeg as a raw file.
    Bytes copied_audio(const std::string& file, int index) const {
        return ogm_checks::copied_ac3(file, index, dir.path().string());
    }
    // An MP3 file of 8 s of tone from LAME, with ffmpeg's ID3v2 tag and
    // LAME's Info frame; `bitrate` "vbr": LAME's variable rate.
    std::string mp3(const std::string& name, const std::string& rate, const std::string& layout,
                    const std::string& bitrate) const {
        const std::string file = dir.file(name);
        std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                         "sine=frequency=440:sample_rate=" + rate + ":duration=8", "-af",
                                         "aformat=channel_layouts=" + layout, "-c:a", "libmp3lame"};
        if (bitrate == "vbr") argv.insert(argv.end(), {"-q:a", "4"});
        else argv.insert(argv.end(), {"-b:a", bitrate});
        argv.push_back(file);
        const auto run = run_tool(argv);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        return file;
    }
    // The MPEG audio frames of `file`'s stream `map` as ffmpeg copies them,
    // without the tag and index frame its MP3 writer would add.
    Bytes mp3_frames(const std::string& file, const std::string& map) const {
        const std::string out = dir.file("frames.mp3");
        const auto run = run_tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", file, "-map", map, "-c", "copy",
                                   "-f", "mp3", "-write_xing", "0", "-id3v2_version", "0", out});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        return testing_support::read_file(out);
    }
    testing_support::ToolResult mux(const std::vector<std::string>& options, const std::string& out) const {
        std::vector<std::string> argv = {kTool, "mux", avi, kOgg, out};
        argv.insert(argv.end(), options.begin(), options.end());
        return run_tool(argv);
    }
    // mplayer and mpv play `file`'s audio track `track` (from 0, the Vorbis
    // one first; two tracks in all) to the end, with mplayer's decoder and
    // mpv's codec named.
    void expect_played(const std::string& file, int track, const char* mplayer_codec, const char* mpv_codec) const {
        if (testing_support::tool_available("mplayer")) {
            const auto play = ogm_checks::mplayer_play(file, dir.path().string(), track);
            EXPECT_TRUE(play.to_the_end && play.video == 1 && play.audio == 2) << play.report;
            EXPECT_EQ(play.audio_codec, mplayer_codec) << play.report;
        }
        if (testing_support::tool_available("mpv")) {
            const auto play = ogm_checks::mpv_play(file, dir.path().string(), false, track + 1);
            EXPECT_TRUE(play.to_the_end && play.video == 1 && play.audio == 2) << play.report;
            EXPECT_EQ(play.audio_codec, mpv_codec) << play.report;
            EXPECT_EQ(play.complaints, "") << file;
        }
    }
    testing_support::TempDir dir;
    std::string avi = kAvi;
};

// The same on the sample AVI or GStreamer's of its shape.
class MuxAudioOnAvi : public MuxAudio, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        MuxAudio::SetUp();
        if (IsSkipped() || std::string(GetParam()) == "sample") return;
        if (!gstreamer_avi::available()) GTEST_SKIP() << "GStreamer's avimux and libavcodec elements are not installed";
        avi = dir.file("gstreamer.avi");
        ASSERT_EQ(gstreamer_avi::write_sample_shaped_avi(avi), "");
    }
};
INSTANTIATE_TEST_SUITE_P(Avis, MuxAudioOnAvi, ::testing::Values("sample", "gstreamer"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(MuxAudioOnAvi, Ac3TracksCarryEveryFrame) {
    struct Row {
        const char* rate;
        const char* layout;
        const char* bitrate;
        const char* ogminfo;  // what ogminfo says of the stream
    };
    // 44.1 kHz syncframes differ in size by one word, from frame to frame.
    for (const Row& row : {Row{"48000", "stereo", "192k", "channels: 2  samples per second: 48000 avgbytespersec: 24000"},
                           Row{"48000", "5.1", "448k", "channels: 6  samples per second: 48000 avgbytespersec: 56000"},
                           Row{"44100", "mono", "96k", "channels: 1  samples per second: 44100 avgbytespersec: 12000"}}) {
        SCOPED_TRACE(std::string(row.layout) + " " + row.rate);
        const std::string input = ac3("in.ac3", row.rate, row.layout, row.bitrate), out = dir.file("out.ogm");
        const auto run = mux({"--audio", input}, out);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(ogm_checks::ffprobe_warnings(out), "");
        EXPECT_EQ(ogm_checks::ffmpeg_decode_errors(out), "");
        EXPECT_TRUE(copied_audio(out, 1) == testing_support::read_file(input));
        EXPECT_EQ(ogm_checks::packet_time_gaps(out, "a:1"), 0);
        EXPECT_NE(ogm_checks::ogminfo(out).find(std::string("(0x2000) (AC3) bits per sample: 0 ") + row.ogminfo),
                  std::string::npos)
            << ogm_checks::ogminfo(out);
        EXPECT_EQ(ogm_checks::mkvmerge_tracks(out, "audio"), 2);
        EXPECT_NE(run.out.find("audio_stream_count: 2"), std::string::npos) << run.out;
        expect_played(out, 1, "ffac3", "ac3");
    }
}

// Readers time an OGM audio stream's packets by its pages' granules, the
// time of each page's last packet, and the packets before it by counting
// back; the first page's packets before its last are timed from 0.
TEST_F(MuxAudio, FramesKeepTheirTimesWithAndWithoutADelay) {
    struct Row {
        const char* kind;
        double frame_seconds;
        const char* delay_ms;
    };
    const std::string ac3_file = ac3("in.ac3", "48000", "stereo", "192k"),
                      mp3_file = mp3("in.mp3", "44100", "stereo", "128k");
    for (const Row& row : {Row{"ac3", 1536.0 / 48000, "0"}, Row{"ac3", 1536.0 / 48000, "700"},
                           Row{"mp3", 1152.0 / 44100, "0"}, Row{"mp3", 1152.0 / 44100, "700"}}) {
        SCOPED_TRACE(std::string(row.kind) + " delayed " + row.delay_ms + " ms");
        const std::string out = dir.file("timed.ogm");
        const auto run = mux({"--audio", std::string(row.kind) == "ac3" ? ac3_file : mp3_file, "--sync",
                              std::string("2=") + row.delay_ms},
                             out);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const auto probe = run_tool({"ffprobe", "-v", "error", "-select_streams", "a:1", "-show_entries",
                                     "packet=pts_time", "-of", "csv=p=0", out});
        std::vector<double> times;
        std::istringstream lines(probe.out);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) times.push_back(std::stod(line));
        ASSERT_GT(times.size(), 100u);
        // The delay holds to the frame: the first frame starts at most one
        // frame before it.
        const double delay = std::stod(row.delay_ms) / 1000;
        EXPECT_LE(times[0], delay + 1e-6);
        EXPECT_GT(times[0], delay - row.frame_seconds);
        for (std::size_t i = 1; i < times.size(); ++i)
            ASSERT_NEAR(times[i] - times[i - 1], row.frame_seconds, 1e-4) << "packet " << i << " at " << times[i];
        if (testing_support::tool_available("mpv")) {
            const auto play = ogm_checks::mpv_play(out, dir.path().string(), false, 2);
            EXPECT_TRUE(play.to_the_end) << play.report;
            EXPECT_EQ(play.complaints, "");
        }
    }
}

TEST_F(MuxAudio, TwoFilesBecomeTracksInTheOrderGiven) {
    const std::string first = ac3("first.ac3", "48000", "stereo", "192k"),
                      second = ac3("second.ac3", "48000", "mono", "64k", "5"), out = dir.file("two.ogm");
    const auto run = mux({"--audio", first, "--audio", second, "--language", "2=eng", "--title", "3=Commentary"}, out);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(ogm_checks::ffprobe_warnings(out), "");
    EXPECT_TRUE(copied_audio(out, 1) == testing_support::read_file(first));
    EXPECT_TRUE(copied_audio(out, 2) == testing_support::read_file(second));
    const auto tags = run_tool({"ffprobe", "-v", "error", "-show_entries", "stream_tags=language,title", "-of", "csv",
                                out});
    EXPECT_NE(tags.out.find("stream,eng\nstream,Commentary"), std::string::npos) << tags.out;
}

TEST_P(MuxAudioOnAvi, SplitPutsEachFrameWholeInThePartWhereItStarts) {
    const std::string input = ac3("in.ac3", "48000", "stereo", "192k"), out = dir.file("film.ogm");
    // The splits land on the key frames at 3 s and 6 s.
    const auto run = mux({"--audio", input, "--split-at", "3.3,6"}, out);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const Bytes whole = testing_support::read_file(input);
    Bytes joined;
    std::vector<std::size_t> sizes;
    for (const char* part : {"film0.ogm", "film1.ogm", "film2.ogm"}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(ogm_checks::ffprobe_warnings(dir.file(part)), "");
        EXPECT_EQ(ogm_checks::ffmpeg_decode_errors(dir.file(part)), "");
        EXPECT_EQ(ogm_checks::start_times(dir.file(part)), std::vector<std::string>(3, "0.000000"));
        expect_played(dir.file(part), 1, "ffac3", "ac3");
        const Bytes audio = copied_audio(dir.file(part), 1);
        sizes.push_back(audio.size());
        joined.insert(joined.end(), audio.begin(), audio.end());
    }
    EXPECT_TRUE(joined == whole);
    // 768-byte frames of 32 ms: 3 s is 93.75 frames, so the 94th, which
    // starts before it, is the first part's; 6 s is 187.5, and the 188th
    // goes with the second part.
    EXPECT_EQ(sizes[0], 94u * 768);
    EXPECT_EQ(sizes[0] + sizes[1], 188u * 768);
}

TEST_P(MuxAudioOnAvi, Mp3TracksCarryEveryFrame) {
    struct Row {
        const char* rate;
        const char* layout;
        const char* bitrate;
        const char* ogminfo;
    };
    // MPEG-1 at a constant rate and with a variable one, and MPEG-2 (576 samples a frame).
    for (const Row& row : {Row{"44100", "stereo", "128k", "channels: 2  samples per second: 44100 avgbytespersec: 16000"},
                           Row{"48000", "stereo", "vbr", "channels: 2  samples per second: 48000"},
                           Row{"22050", "mono", "64k", "channels: 1  samples per second: 22050 avgbytespersec: 8000"}}) {
        SCOPED_TRACE(std::string(row.rate) + " " + row.bitrate);
        const std::string input = mp3("in.mp3", row.rate, row.layout, row.bitrate), out = dir.file("out.ogm");
        const auto run = mux({"--audio", input}, out);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(ogm_checks::ffprobe_warnings(out), "");
        EXPECT_EQ(ogm_checks::ffmpeg_decode_errors(out), "");
        const Bytes frames = mp3_frames(input, "0:a:0");
        EXPECT_GT(frames.size(), 8000u);
        EXPECT_TRUE(mp3_frames(out, "0:a:1") == frames);
        EXPECT_EQ(ogm_checks::packet_time_gaps(out, "a:1"), 0);
        EXPECT_NE(ogm_checks::ogminfo(out).find(std::string("(0x0055) (MP3) bits per sample: 0 ") + row.ogminfo),
                  std::string::npos)
            << ogm_checks::ogminfo(out);
        EXPECT_EQ(ogm_checks::mkvmerge_tracks(out, "audio"), 2);
        // 8 s at the rate, to the frame: the duration ffprobe gives the stream.
        const auto probe = run_tool({"ffprobe", "-v", "error", "-select_streams", "a:1", "-show_entries",
                                     "stream=duration", "-of", "csv=p=0", out});
        EXPECT_NEAR(std::stod(probe.out), 8.0, 0.1) << probe.out;
        expect_played(out, 1, "mpg123", "mp3");
    }
}

// Tags at the end, and those of files joined end to end (cat a.mp3 b.mp3:
// the second's ID3v2 tag and encoder index frame, an ID3v1 tag between).
TEST_F(MuxAudio, Mp3TagsAtTheEndAndBetweenJoinedFilesAreLeftOut) {
    const std::string input = mp3("in.mp3", "44100", "stereo", "128k"), tagged = dir.file("tagged.mp3");
    const Bytes one = mp3_frames(input, "0:a:0");
    Bytes frames = one;
    frames.insert(frames.end(), one.begin(), one.end());
    const Bytes file = testing_support::read_file(input);
    Bytes bytes = file;
    const std::string between = "TAG" + std::string(125, 'b');
    bytes.insert(bytes.end(), between.begin(), between.end());
    bytes.insert(bytes.end(), file.begin(), file.end());
    // An APE tag of no items (its footer alone), then an ID3v1 tag.
    const std::string ape = std::string("APETAGEX") + std::string("\xd0\x07\0\0\x20\0\0\0\0\0\0\0\0\0\0\0", 16) +
                            std::string(8, '\0');
    bytes.insert(bytes.end(), ape.begin(), ape.end());
    const std::string id3v1 = "TAG" + std::string(125, ' ');
    bytes.insert(bytes.end(), id3v1.begin(), id3v1.end());
    testing_support::write_file(tagged, bytes);
    const std::string out = dir.file("tagged.ogm");
    const auto run = mux({"--audio", tagged}, out);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(ogm_checks::ffmpeg_decode_errors(out), "");
    EXPECT_TRUE(mp3_frames(out, "0:a:1") == frames);
}

TEST_P(MuxAudioOnAvi, Mp3SplitPartsJoinToTheFrames) {
    const std::string input = mp3("in.mp3", "44100", "stereo", "128k"), out = dir.file("film.ogm");
    const auto run = mux({"--audio", input, "--split-at", "4"}, out);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    Bytes joined;
    for (const char* part : {"film0.ogm", "film1.ogm"}) {
        EXPECT_EQ(ogm_checks::ffprobe_warnings(dir.file(part)), "") << part;
        EXPECT_EQ(ogm_checks::start_times(dir.file(part)), std::vector<std::string>(3, "0.000000")) << part;
        expect_played(dir.file(part), 1, "mpg123", "mp3");
        const Bytes frames = mp3_frames(dir.file(part), "0:a:1");
        joined.insert(joined.end(), frames.begin(), frames.end());
    }
    EXPECT_TRUE(joined == mp3_frames(input, "0:a:0"));
}

TEST_F(MuxAudio, FilesOfNoAudioTheMuxTakesAreRefused) {
    const std::string not_ac3 = dir.file("noise.ac3"), out = dir.file("refused.ogm");
    testing_support::write_file(not_ac3, std::string(4096, 'x'));
    struct Row {
        std::vector<std::string> options;
        const char* message;
    };
    for (const Row& row : {Row{{"--audio", not_ac3}, "is no Ogg Vorbis, AC-3, MP3 or WAVE file"},
                           Row{{"--audio", dir.file("missing.ac3")}, "missing.ac3"}}) {
        SCOPED_TRACE(row.message);
        const auto run = mux(row.options, out);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        EXPECT_FALSE(testing_support::file_exists(out));
        EXPECT_FALSE(testing_support::file_exists(dir.file("refused0.ogm")));
    }
}

}  // namespace
