// The portable AVI file service on files that ffmpeg writes, checked
// against the video packets that ffprobe reads from the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "avi_riff_probe.h"
#include "support/avi_fixtures.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using namespace avi_interop;
using testing_support::run_tool;
using testing_support::TempDir;

namespace {

// Builds the ffmpeg command without its output, so the caller must append that: make() adds a
// path, the piped test adds a format and "-". The rate stays text, so a fraction such as
// 30000/1001 reaches ffmpeg exactly.
std::vector<std::string> encode(const std::string& rate, int gop, const std::string& audio, double seconds) {
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc=size=176x144:rate=" + rate};
    // ffmpeg applies options to the next file named, so this second input has to come before -t
    // and the codec options; after them, they would be read as options of the sine input. Both
    // sources run without end, and -t on the output stops them.
    if (!audio.empty()) args.insert(args.end(), {"-f", "lavfi", "-i", "sine=sample_rate=48000"});
    args.insert(args.end(), {"-t", std::to_string(seconds), "-threads", "1", "-c:v", "mpeg4", "-vtag", "XVID",
                             "-g", std::to_string(gop)});
    if (audio.empty()) {
        args.push_back("-an");
    } else {
        args.insert(args.end(), {"-c:a", audio});
    }
    return args;
}

class AviRiffFfmpeg : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so no test has to check for the
    // tools itself.
    void SetUp() override {
        if (!testing_support::tool_available("ffmpeg") || !testing_support::tool_available("ffprobe")) {
            GTEST_SKIP() << "ffmpeg and ffprobe are needed";
        }
    }
    // Adds the path last, where ffmpeg expects its output, and returns it even when the encode
    // fails: gtest's ASSERT macros cannot be used in a function that returns a value. The commands
    // carry -y, so one name can be written again in a loop.
    std::string make(const std::string& name, std::vector<std::string> args) {
        const std::string path = dir.file(name);
        args.push_back(path);
        const auto result = run_tool(args);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return path;
    }
    TempDir dir;
};

}  // namespace

TEST_F(AviRiffFfmpeg, Mpeg4AtSeveralRatesGopsAndAudioTracks) {
    // The GOP lengths cover both ends: 1 makes each picture a key frame, while 250 is longer than
    // the roughly 180 frames that 6 seconds at 30000/1001 give, so the interval alone never calls
    // for a second key frame.
    struct Case {
        const char* rate;
        int gop;
        const char* audio;
    } cases[] = {
        {"25", 12, ""},
        {"25", 1, "libmp3lame"},
        {"30000/1001", 30, "libmp3lame"},
        {"24000/1001", 50, "ac3"},
        {"30000/1001", 250, "ac3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rate) + " -g " + std::to_string(c.gop) + " " + c.audio);
        const std::string path = make("f.avi", encode(c.rate, c.gop, c.audio, 6));
        expect_agreement(path);
        expect_frames_agree(path, true);
    }
}

TEST_F(AviRiffFfmpeg, MP3DropFramesAreEmptyFramesOfTheStream) {
    const std::string path = make("f.avi", encode("25", 12, "libmp3lame", 4));
    const Answers answers = ask_service(path);
    // An ASSERT, because the next line reads frame 1 and must not run on a shorter list.
    ASSERT_GT(answers.frames.size(), 2u);
    EXPECT_EQ(answers.frames[1].size, 0);
    // ffprobe reports no packet for an empty frame, so the service must count more frames than
    // there are packets.
    EXPECT_GT(answers.frames.size(), ffprobe(path).packets.size());
    // Key frames beyond the first: a reader that trusts the chunk type over
    // idx1's flags, as AVIF_TRUSTCKTYPE invites, would find frame 0 only.
    std::size_t keys = 0;
    for (const Frame& f : answers.frames) keys += f.key;
    // About 100 frames at a GOP of 12 put key frames near 0, 12, 24 and so on, around 9 in all,
    // which leaves room above the bound of 5.
    EXPECT_GT(keys, 5u);
}

TEST_F(AviRiffFfmpeg, CopyWithIdx1CutOff) {
    const std::string path = make("f.avi", encode("30000/1001", 15, "libmp3lame", 6));
    testing_support::Bytes bytes = testing_support::read_file(path);
    const std::string idx1 = "idx1";
    const auto at = std::search(bytes.begin(), bytes.end(), idx1.begin(), idx1.end());
    ASSERT_NE(at, bytes.end());
    // idx1 follows movi, so cutting from its id to the end takes the index and leaves the frames.
    // The RIFF size at the front is not rewritten and now claims more bytes than the file has.
    bytes.erase(at, bytes.end());
    const std::string cut = dir.file("cut.avi");
    testing_support::write_file(cut, bytes);
    expect_agreement(cut);
    expect_frames_agree(cut, true);
    // The file with its index gives the count to reach, so a walk that loses frames at the end
    // shows here.
    EXPECT_EQ(ask_service(cut).frames.size(), ask_service(path).frames.size());
}

// XviD with B-frames packs each B-frame into the frame before it and writes
// a not-coded VOP in its place; after a key frame that VOP says I. Without
// the index, key frames come from the VOPs, and they must be those of the
// index that ffmpeg wrote.
TEST_F(AviRiffFfmpeg, XvidNotCodedVopsAreNoKeyFrames) {
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc=size=160x120:rate=25", "-t", "4", "-c:v", "libxvid", "-bf", "1"};
    const std::string path = dir.file("xvid.avi");
    args.push_back(path);
    // Run directly and not through make(), which would report a failed encode as a test failure;
    // here it means a skip.
    if (run_tool(args).exit_status != 0) GTEST_SKIP() << "ffmpeg has no libxvid encoder";
    const Answers indexed = ask_service(path);
    bool not_coded_after_key = false;
    for (std::size_t i = 1; i < indexed.frames.size(); ++i)
        not_coded_after_key |= indexed.frames[i - 1].key && indexed.frames[i].size <= 8;
    ASSERT_TRUE(not_coded_after_key) << "the file shows nothing to test";

    testing_support::Bytes bytes = testing_support::read_file(path);
    const std::string idx1 = "idx1";
    const auto at = std::search(bytes.begin(), bytes.end(), idx1.begin(), idx1.end());
    ASSERT_NE(at, bytes.end());
    // Overwriting only the four id bytes keeps the chunk's size and the file's length valid, so a
    // reader steps over the old index as padding. This differs from the cut file above, which ends
    // early.
    std::copy_n("JUNK", 4, at);
    const std::string unindexed = dir.file("unindexed.avi");
    testing_support::write_file(unindexed, bytes);
    const Answers walked = ask_service(unindexed);
    // Equal counts are required first, since the loop uses one index for both lists.
    ASSERT_EQ(walked.frames.size(), indexed.frames.size());
    for (std::size_t i = 0; i < walked.frames.size(); ++i) EXPECT_EQ(walked.frames[i].key, indexed.frames[i].key) << i;
}

TEST_F(AviRiffFfmpeg, PipedOutputWithUnfinishedHeaders) {
    std::vector<std::string> args = encode("25", 10, "libmp3lame", 6);
    // With "-" there is no file extension from which ffmpeg could choose the muxer, so -f avi has
    // to name it.
    args.insert(args.end(), {"-f", "avi", "-"});
    const auto result = run_tool(args);
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const std::string path = dir.file("piped.avi");
    testing_support::write_file(path, result.out);
    // Bytes 4 to 7 hold the RIFF size. ffmpeg cannot seek back in a pipe to fill it in, so it
    // stays all ones; any other value would mean the file does not show the unfinished header this
    // test is about.
    ASSERT_EQ(result.out.compare(4, 4, "\xff\xff\xff\xff"), 0);
    expect_agreement(path);
    expect_frames_agree(path, true);
}

TEST_F(AviRiffFfmpeg, PastOneGiBWithAvixAndOpenDmlIndexes) {
    // Large noisy frames copied many times over: about 1.2 GiB in seconds.
    const std::string clip = make("clip.avi", {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                               "nullsrc=size=1280x720:rate=25,geq=random(1)*255:128:128", "-t", "2",
                                               "-c:v", "mpeg4", "-vtag", "XVID", "-q:v", "1", "-g", "7"});
    // -stream_loop is an input option and must stand before -i. 21 repeats after the first pass
    // make 22 passes of 50 frames, 1100 frames in all, copied without encoding again.
    const std::string path = make("big.avi", {"ffmpeg", "-v", "error", "-y", "-stream_loop", "21", "-i", clip,
                                              "-c", "copy", "-vtag", "XVID"});
    ASSERT_GT(std::filesystem::file_size(path), 1ull << 30);
    // The clip is needed only as input for the copy, so its disk space is given back before the
    // checks.
    std::filesystem::remove(clip);
    expect_agreement(path);
    // False leaves out the frame bytes, which would otherwise be written out again one file per
    // frame; sizes and key flags are still compared.
    expect_frames_agree(path, false);
}

TEST_F(AviRiffFfmpeg, FixtureWriterFilesReadTheSameInFfprobe) {
    // The synthetic files of the unit tests, read by a reader nobody here
    // wrote: every non-empty frame where the fixture put it.
    for (const auto index : {testing_support::AviIndex::idx1_movi_relative, testing_support::AviIndex::idx1_absolute,
                             testing_support::AviIndex::opendml}) {
        testing_support::AviPlan plan;
        testing_support::AviStreamPlan video;
        video.frames = testing_support::frames_with_gop(40, 8, 0);
        // Frames 3, 8, 13 and so on up to 38 are empty, 8 of the 40. The others have sizes that
        // all differ, such as 204 for frame 4, so a packet matched to the wrong frame shows up by
        // its size.
        for (std::size_t i = 0; i < 40; ++i) video.frames[i].size = static_cast<std::uint32_t>(i % 5 == 3 ? 0 : 200 + i);
        plan.streams = {video};
        plan.index = index;
        // The 32 non-empty frames hold 7016 bytes of data, more than twice this limit.
        plan.riff_limit = 3000;
        const std::string path = dir.file("fixture.avi");
        testing_support::write_avi(path, plan);
        const Probe probe = ffprobe(path);
        std::vector<Packet> expected;
        for (std::size_t i = 0; i < 40; ++i) {
            const auto& f = plan.streams[0].frames[i];
            // Empty frames give no packet but still use up a frame number: the packet at index 3
            // is expected with pts 4 and size 204.
            if (f.size > 0) expected.push_back(Packet{static_cast<std::int64_t>(i), static_cast<std::int32_t>(f.size), f.key});
        }
        ASSERT_EQ(probe.packets.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(probe.packets[i].pts, expected[i].pts);
            EXPECT_EQ(probe.packets[i].size, expected[i].size);
            EXPECT_EQ(probe.packets[i].key, expected[i].key);
        }
    }
}
