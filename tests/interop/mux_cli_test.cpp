// convkit mux as a user runs it: what it reports of each output agrees with
// ffprobe's reading of it, and inputs it cannot take fail with a reason
// and exit status 1, leaving an existing output as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::run_tool;

namespace {

const std::string kTool = CONVKIT_TOOL;
const std::string kAvi = std::string(CONVKIT_SAMPLES_DIR) + "film.avi";
const std::string kOgg = std::string(CONVKIT_SAMPLES_DIR) + "film.ogg";

// The value of `key` in the tool's "key: value" lines.
std::string line_value(const std::string& out, const std::string& key) {
    const std::size_t at = out.find("\n" + key + ": ");
    if (at == std::string::npos) return "";
    const std::size_t from = at + key.size() + 3;
    return out.substr(from, out.find('\n', from) - from);
}

// ffprobe's count of the video packets and of the streams.
std::string ffprobe(const std::string& file, const std::vector<std::string>& what) {
    std::vector<std::string> argv = {"ffprobe", "-v", "error"};
    argv.insert(argv.end(), what.begin(), what.end());
    argv.insert(argv.end(), {"-of", "default=nw=1:nk=1", file});
    const auto result = run_tool(argv);
    return result.out.substr(0, result.out.find_last_not_of('\n') + 1);
}

class MuxCli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing_support::tool_available("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    }
    // The reported frames and audio streams of output `index` against ffprobe's reading of `file`.
    void expect_reported(const std::string& out, int index, const std::string& file, const std::string& frames) {
        const std::string prefix = "outputs[" + std::to_string(index) + "].";
        EXPECT_EQ(line_value(out, prefix + "file"), file);
        EXPECT_EQ(line_value(out, prefix + "frame_count"), frames);
        EXPECT_EQ(ffprobe(file, {"-count_packets", "-select_streams", "v", "-show_entries", "stream=nb_read_packets"}),
                  frames);
        EXPECT_EQ(ffprobe(file, {"-select_streams", "a", "-show_entries", "stream=index"}), "1");
        EXPECT_EQ(line_value(out, prefix + "audio_stream_count"), "1");
        EXPECT_EQ(std::stod(line_value(out, prefix + "duration_seconds")),
                  std::stod(ffprobe(file, {"-show_entries", "format=duration"})));
        EXPECT_EQ(line_value(out, prefix + "size_bytes"), std::to_string(testing_support::read_file(file).size()));
    }
    testing_support::TempDir dir;
};

TEST_F(MuxCli, ReportsWhatEachOutputHolds) {
    const std::string out = dir.file("film.ogm");
    auto r = run_tool({kTool, "mux", kAvi, kOgg, out});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(line_value(r.out, "split"), "no");
    expect_reported(r.out, 0, out, "200");

    r = run_tool({kTool, "mux", kAvi, kOgg, out, "--split-at", "0:03.5"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(line_value(r.out, "split"), "yes");
    // The key frame at 3 s begins the second part.
    expect_reported(r.out, 0, dir.file("film0.ogm"), "75");
    expect_reported(r.out, 1, dir.file("film1.ogm"), "125");
    // OUT is no output of a split: the file of the first run stays.
    EXPECT_TRUE(testing_support::file_exists(out));

    // Past the end there is nothing to split.
    r = run_tool({kTool, "mux", kAvi, kOgg, out, "--split-at", "9"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(line_value(r.out, "split"), "no");
    expect_reported(r.out, 0, out, "200");
}

TEST_F(MuxCli, InputsItCannotTakeFailWithAReason) {
    const std::string text = dir.file("notes.txt"), empty = dir.file("empty"), mjpeg = dir.file("mjpeg.avi"),
                      opus = dir.file("opus.ogg"), ogg = dir.file("part0.ogg"), kept = dir.file("kept.ogm");
    testing_support::write_file(text, std::string("hi\n"));
    testing_support::write_file(empty, std::string());
    testing_support::write_file(ogg, testing_support::read_file(kOgg));
    const std::string raw = dir.file("raw.avi"), no_rate = dir.file("no-rate.avi"), srt = dir.file("late.srt");
    {
        // The sample with its video's dwRate (the stream header's eighth word) 0.
        testing_support::Bytes avi = testing_support::read_file(kAvi);
        const std::string bytes(avi.begin(), avi.end());
        const std::size_t rate = bytes.find("strh") + 8 + 24;  // its first stream is the video
        std::fill(avi.begin() + static_cast<long>(rate), avi.begin() + static_cast<long>(rate) + 4, 0);
        testing_support::write_file(no_rate, avi);
    }
    testing_support::write_file(srt, std::string("1\n99:99:99,000 --> 99:99:99,500\nhello\n"));
    const std::string pipe = dir.file("pipe"), pipe0 = dir.file("pipe0.ogm");
    const std::string longest = dir.file(std::string(251, 'n') + ".ogm");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(pipe0.c_str(), 0600), 0);
    const std::vector<std::vector<std::string>> makes = {
        {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-c:v", "mjpeg", mjpeg},
        {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-c:v", "rawvideo", "-pix_fmt", "bgr24", raw},
        {"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "libopus", opus}};
    for (const auto& make : makes) {
        std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
        argv.insert(argv.end(), make.begin(), make.end());
        ASSERT_EQ(run_tool(argv).exit_status, 0);
    }
    struct Case {
        std::vector<std::string> args;  // after "convkit mux"
        std::string message;            // a part of what stderr says
    };
    const std::vector<Case> cases = {
        {{text, kOgg, kept}, "'" + text + "' is not an AVI file"},
        {{empty, kOgg, kept}, "'" + empty + "' is not an AVI file"},
        {{dir.path().string(), kOgg, kept}, "is a folder"},
        {{dir.file("missing.avi"), kOgg, kept}, "cannot open"},
        {{mjpeg, kOgg, kept}, "is MJPG, which cannot be muxed; muxable are MPEG-4 Part 2 (XVID"},
        {{raw, kOgg, kept}, "is uncompressed, which cannot be muxed"},
        {{no_rate, kOgg, kept}, "has no frame rate (its stream header gives rate 0 and scale 1)"},
        {{kAvi, kOgg, kept, "--subtitles", srt}, "holds a time past the clock's range"},
        {{kAvi, text, kept}, "'" + text + "' is not an Ogg file"},
        {{kAvi, opus, kept}, "holds no Vorbis stream (only opus); only Vorbis streams can be muxed"},
        {{kAvi, ogg, ogg}, "is the input '" + ogg + "' itself; nothing written"},
        // The first part would be the Ogg input.
        {{kAvi, ogg, dir.file("part.ogg"), "--split-at", "2"}, "'" + ogg + "' is the input"},
        {{kAvi, kOgg, "/dev/full"}, "the mux failed"},
        // A split renames its own files onto the parts' names: a pipe there
        // would be replaced, and a name a byte too long fails only then.
        {{kAvi, kOgg, pipe, "--split-at", "2"}, "'" + pipe + "' is no regular file"},
        {{kAvi, kOgg, dir.file("pipe.ogm"), "--split-at", "2"}, "'" + pipe0 + "' is no regular file"},
        {{kAvi, kOgg, longest, "--split-at", "2"}, "a name is too long for the file system"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
        testing_support::write_file(kept, std::string("old"));
        std::vector<std::string> argv = {kTool, "mux"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = run_tool(argv);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(testing_support::read_file(kept), testing_support::Bytes({'o', 'l', 'd'}));
    }
    EXPECT_EQ(testing_support::read_file(ogg), testing_support::read_file(kOgg));
    // Nothing was written beside the names refused.
    EXPECT_EQ(testing_support::names_in(dir.path().string(), ".part"), std::vector<std::string>{});
    EXPECT_FALSE(testing_support::file_exists(longest));
}

TEST_F(MuxCli, SplitsIntoManyPartsReportEach) {
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> frames;  // of each part
    };
    // The sample has a key frame every second (25 frames).
    const std::vector<Case> cases = {
        {{"--split-at", "2,4.5,0:06"}, {"50", "50", "50", "50"}},
        {{"--split-at-frame", "30,100,101"}, {"25", "75", "100"}},
        {{"--parts", "2"}, {"100", "100"}},
        {{"--split-size", "45000"}, {"75", "75", "50"}},
        {{"--split-at", "1,2,3,4,5", "--max-parts", "3"}, {"25", "25", "150"}},
        {{"--parts", "1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0] + " " + c.options[1]);
        const std::string out = dir.file("many.ogm");
        std::vector<std::string> argv = {kTool, "mux", kAvi, kOgg, out};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        const auto r = run_tool(argv);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(line_value(r.out, "split"), c.frames.empty() ? "no" : "yes");
        // One entry under outputs for each file written, and no more.
        const std::size_t files = std::max<std::size_t>(1, c.frames.size());
        EXPECT_NE(line_value(r.out, "outputs[" + std::to_string(files - 1) + "].file"), "");
        EXPECT_EQ(line_value(r.out, "outputs[" + std::to_string(files) + "].file"), "");
        if (c.frames.empty()) expect_reported(r.out, 0, out, "200");
        for (std::size_t i = 0; i < c.frames.size(); ++i)
            expect_reported(r.out, static_cast<int>(i), dir.file("many" + std::to_string(i) + ".ogm"), c.frames[i]);
        if (c.options[0] == "--split-size") {
            for (std::size_t i = 0; i < c.frames.size(); ++i)
                EXPECT_LE(std::stoll(line_value(r.out, "outputs[" + std::to_string(i) + "].size_bytes")), 45000);
        }
        EXPECT_EQ(testing_support::file_exists(out), c.frames.empty());
        for (std::size_t i = 0; i < 6; ++i) std::remove(dir.file("many" + std::to_string(i) + ".ogm").c_str());
        std::remove(out.c_str());
    }
}

TEST_F(MuxCli, SplitsThatCannotBeMadeLeaveEveryFileAsItWas) {
    const std::string out = dir.file("kept.ogm"), device = dir.file("node1.ogm");
    ASSERT_EQ(run_tool({"mknod", device, "c", "1", "3"}).exit_status, 0);
    struct Case {
        std::vector<std::string> args;  // after "convkit mux AVI OGG"
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{out, "--split-at", "2", "--parts", "2"}, 2, "exclude each other"},
        {{out, "--split-at", "2,,4"}, 2, "not a time"},
        {{out, "--split-at-frame", "10,ten"}, 2, "not a valid frame"},
        {{out, "--parts", "0"}, 2, "not a valid parts"},
        {{out, "--split-size", "0"}, 2, "holds nothing"},
        // Frames 25 to 49 make a part of 15,594 bytes; frames 0 to 24 one of 14,910.
        {{out, "--split-size", "15300"}, 1, "a part of frames 25 to 49 takes more than 15300 bytes"},
        {{out, "--split-size", "40000", "--max-parts", "2"}, 1, "2 parts of at most 40000 bytes cannot hold"},
        // A split writes a file of each part's name, never into a device.
        {{dir.file("node.ogm"), "--parts", "3"}, 1, "'" + device + "' is no regular file"},
        // OUT itself is never written by a split, but a device or a folder there is no name to make parts of.
        {{device, "--parts", "3"}, 1, "'" + device + "' is no regular file"},
        {{dir.path().string(), "--split-size", "1M"}, 1, "is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        for (int i = 0; i < 3; ++i) testing_support::write_file(dir.file("kept" + std::to_string(i) + ".ogm"), std::string("old"));
        testing_support::write_file(out, std::string("old"));
        std::vector<std::string> argv = {kTool, "mux", kAvi, kOgg};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = run_tool(argv);
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(testing_support::read_file(dir.file("kept" + std::to_string(i) + ".ogm")),
                      testing_support::Bytes({'o', 'l', 'd'}));
        EXPECT_EQ(testing_support::read_file(out), testing_support::Bytes({'o', 'l', 'd'}));
    }
}

}  // namespace

// size-to-frame's answer feeds mux: its frame through --split-at-frame, its
// time through --split-at, both splitting at that very frame of 24000/1001
// video (a time at the library's whole rate of 23 would land 4 % later).
TEST_F(MuxCli, SplitsWhereSizeToFrameSays) {
    const std::string avi = dir.file("ntsc.avi"), ogg = dir.file("ntsc.ogg");
    for (const std::vector<std::string>& make :
         {std::vector<std::string>{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=24000/1001:duration=40", "-c:v",
                                   "mpeg4", "-vtag", "XVID", "-g", "24", avi},
          {"-f", "lavfi", "-i", "sine=duration=40", "-c:a", "libvorbis", ogg}}) {
        std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
        argv.insert(argv.end(), make.begin(), make.end());
        ASSERT_EQ(run_tool(argv).exit_status, 0);
    }
    const auto budget = run_tool({kTool, "size-to-frame", avi, "650kB", "0"});
    ASSERT_EQ(budget.exit_status, 0) << budget.err;
    const std::string frame = line_value(budget.out, "frame"), time = line_value(budget.out, "frame_time");
    // Far enough in for 4 % to be more than the 24 frames between key frames.
    ASSERT_GT(std::stoi(frame), 600) << budget.out;
    for (const std::vector<std::string>& split : {std::vector<std::string>{"--split-at-frame", frame},
                                                  {"--split-at", time}}) {
        SCOPED_TRACE(split[0] + " " + split[1]);
        const auto r = run_tool({kTool, "mux", avi, ogg, dir.file("ntsc.ogm"), split[0], split[1]});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(line_value(r.out, "outputs[0].frame_count"), frame) << r.out;
        EXPECT_EQ(ffprobe(dir.file("ntsc0.ogm"), {"-count_packets", "-select_streams", "v", "-show_entries",
                                                  "stream=nb_read_packets"}),
                  frame);
    }
}

// The AVI's streams beside its video (ffmpeg's MP3 track) are left out of
// OUT, and the tool says so: a warning on stderr, or under "warnings".
TEST_F(MuxCli, StreamsLeftOutAreAWarning) {
    if (!testing_support::tool_available("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string avi = dir.file("with-mp3.avi"), out = dir.file("film.ogm");
    const auto made = run_tool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=d=2:s=160x120", "-f", "lavfi",
                                "-i", "sine=d=2", "-c:v", "mpeg4", "-vtag", "XVID", "-c:a", "libmp3lame", avi});
    ASSERT_EQ(made.exit_status, 0) << made.err;
    const std::string warning =
        "the AVI's 1 stream beside its video is left out (--avi-audio keeps MP3, AC-3 and PCM audio)";
    const auto lines = run_tool({kTool, "mux", avi, kOgg, out});
    ASSERT_EQ(lines.exit_status, 0) << lines.err;
    EXPECT_EQ(lines.err, "convkit mux: warning: " + warning + "\n");
    const auto json = run_tool({kTool, "--json", "mux", avi, kOgg, out});
    EXPECT_EQ(json.err, "");
    EXPECT_NE(json.out.find("\"warnings\": [\"" + warning + "\"]"), std::string::npos) << json.out;
    EXPECT_EQ(run_tool({kTool, "mux", kAvi, kOgg, out}).err, "");
}

// Memory that runs out (`ulimit -v`) is a failure like any other: exit 1
// with the message, and with --json the failure's object; too few file
// descriptors are named as such. A split that
// cannot be made is refused before its clean-up for parts is prepared,
// which for `--split-size 1` was 100,000 names, more than the limit holds.
TEST(MuxCliLimits, OutOfMemoryAndImpossibleSplitsUnderAMemoryLimit) {
    testing_support::TempDir dir;
    const std::string srt = dir.file("big.srt");
    {
        std::string cue;
        for (int i = 0; i < 200000; ++i)
            cue += std::to_string(i + 1) + "\n00:00:01,000 --> 00:00:02,000\n" + std::string(200, 'x') + "\n\n";
        testing_support::write_file(srt, cue);
    }
    struct Case {
        const char* limit;
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {"ulimit -v 60000", {"--subtitles", srt}, "out of memory"},
        {"ulimit -v 60000", {"--split-size", "1"}, "takes more than 1 bytes"},
        // Not "has no video frames", where the AVI's index could not be opened.
        // Descriptors a test runner leaves open would take the few allowed.
        {"exec 3<&- 4<&- 5<&- 6<&- 7<&- 8<&- 9<&-; ulimit -n 4", {}, "may have only 4 files open at once (ulimit -n)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::string script = std::string(c.limit) + "; exec \"$0\" --json mux \"$1\" \"$2\" \"$3\"";
        std::vector<std::string> argv{"sh", "-c", "", kTool, kAvi, kOgg, dir.file("out.ogm")};
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            script += " \"$" + std::to_string(i + 4) + "\"";
            argv.push_back(c.words[i]);
        }
        argv[2] = script;
        const auto result = run_tool(argv);
        EXPECT_EQ(result.exit_status, 1) << result.err;
        EXPECT_NE(result.out.find("\"error\": {\"message\": \""), std::string::npos) << result.out;
        EXPECT_NE(result.out.find(c.message), std::string::npos) << result.out;
        EXPECT_FALSE(testing_support::file_exists(dir.file("out.ogm")));
    }
}
