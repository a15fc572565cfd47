// convkit mux as a user runs it: what it reports of each output agrees with
// ffprobe's reading of it, and inputs it cannot take fail with a reason
// and exit status 1, leaving an existing output as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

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
    // The reported frames and audio streams of `prefix` against ffprobe's reading of `file`.
    void expect_reported(const std::string& out, const std::string& prefix, const std::string& file,
                         const std::string& frames) {
        EXPECT_EQ(line_value(out, prefix), file);
        EXPECT_EQ(line_value(out, prefix + "_frames"), frames);
        EXPECT_EQ(ffprobe(file, {"-count_packets", "-select_streams", "v", "-show_entries", "stream=nb_read_packets"}),
                  frames);
        EXPECT_EQ(ffprobe(file, {"-select_streams", "a", "-show_entries", "stream=index"}), "1");
        EXPECT_EQ(line_value(out, prefix + "_audio_streams"), "1");
        EXPECT_EQ(std::stod(line_value(out, prefix + "_duration")),
                  std::stod(ffprobe(file, {"-show_entries", "format=duration"})));
        EXPECT_EQ(line_value(out, prefix + "_size"), std::to_string(testing_support::read_file(file).size()));
    }
    testing_support::TempDir dir;
};

TEST_F(MuxCli, ReportsWhatEachOutputHolds) {
    const std::string out = dir.file("film.ogm");
    auto r = run_tool({kTool, "mux", kAvi, kOgg, out});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(line_value(r.out, "split"), "no");
    expect_reported(r.out, "output", out, "200");

    r = run_tool({kTool, "mux", kAvi, kOgg, out, "--split-at", "0:03.5"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(line_value(r.out, "split"), "yes");
    // The key frame at 3 s begins the second part.
    expect_reported(r.out, "first", dir.file("film0.ogm"), "75");
    expect_reported(r.out, "second", dir.file("film1.ogm"), "125");
    // OUT is no output of a split: the file of the first run stays.
    EXPECT_TRUE(testing_support::file_exists(out));

    // Past the end there is nothing to split.
    r = run_tool({kTool, "mux", kAvi, kOgg, out, "--split-at", "9"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(line_value(r.out, "split"), "no");
    expect_reported(r.out, "output", out, "200");
}

TEST_F(MuxCli, InputsItCannotTakeFailWithAReason) {
    const std::string text = dir.file("notes.txt"), empty = dir.file("empty"), mjpeg = dir.file("mjpeg.avi"),
                      opus = dir.file("opus.ogg"), ogg = dir.file("part0.ogg"), kept = dir.file("kept.ogm");
    testing_support::write_file(text, std::string("hi\n"));
    testing_support::write_file(empty, std::string());
    testing_support::write_file(ogg, testing_support::read_file(kOgg));
    const std::string raw = dir.file("raw.avi");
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

}  // namespace

// The AVI's streams beside its video (ffmpeg's MP3 track) are left out of
// OUT, and the tool says so: a warning on stderr, or under "warnings".
TEST_F(MuxCli, StreamsLeftOutAreAWarning) {
    if (!testing_support::tool_available("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string avi = dir.file("with-mp3.avi"), out = dir.file("film.ogm");
    const auto made = run_tool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=d=2:s=160x120", "-f", "lavfi",
                                "-i", "sine=d=2", "-c:v", "mpeg4", "-vtag", "XVID", "-c:a", "libmp3lame", avi});
    ASSERT_EQ(made.exit_status, 0) << made.err;
    const std::string warning = "the AVI's 1 stream beside its video is left out";
    const auto lines = run_tool({kTool, "mux", avi, kOgg, out});
    ASSERT_EQ(lines.exit_status, 0) << lines.err;
    EXPECT_EQ(lines.err, "convkit mux: warning: " + warning + "\n");
    const auto json = run_tool({kTool, "--json", "mux", avi, kOgg, out});
    EXPECT_EQ(json.err, "");
    EXPECT_NE(json.out.find("\"warnings\": [\"" + warning + "\"]"), std::string::npos) << json.out;
    EXPECT_EQ(run_tool({kTool, "mux", kAvi, kOgg, out}).err, "");
}
