// convkit mux's splits as outside tools read their parts: every part
// clean to ffprobe, ffmpeg, ogminfo and mkvmerge, played by mplayer and
// mpv to its end, starting at 0 with a key frame; the parts' video
// packets and decoded audio joined are the inputs'; size parts each within
// the size and together hardly larger than the whole file. On AVIs from
// ffmpeg, mencoder and GStreamer, Vorbis from oggenc and ffmpeg, and on
// ffmpeg's AVI with an index that flags every frame a key frame: each part
// begins with an I-VOP all the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gstreamer_avi.h"
#include "ogm_checks.h"
#include "support/avi_fixtures.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Bytes;
using testing_support::run_tool;

const std::string kTool = CONVKIT_TOOL;

// The flags ffprobe gives the first video packet: "K_" for a key frame.
std::string first_video_flags(const std::string& file) {
    // The read interval %+#1 stops ffprobe after one packet, so only the start of the file is
    // read. The exit status is not looked at: a failed run gives no flags, and the caller's
    // comparison with "K" then fails.
    const auto result = run_tool({"ffprobe", "-v", "error", "-select_streams", "v", "-read_intervals", "%+#1",
                                  "-show_entries", "packet=flags", "-of", "csv=p=0", file});
    return result.out;
}

// The picture type ffmpeg decodes the first video frame as: "I" for an I-VOP.
std::string first_picture_type(const std::string& file) {
    const auto result = run_tool({"ffprobe", "-v", "error", "-select_streams", "v", "-read_intervals", "%+#1",
                                  "-show_entries", "frame=pict_type", "-of", "csv=p=0", file});
    // Keeps the first line only. If there is no newline, find gives npos and substr returns the
    // whole output, so an empty result stays empty and fails the caller's comparison with "I".
    return result.out.substr(0, result.out.find('\n'));
}

// One way of splitting, run against the same inputs as the others. A size of 0 means the parts
// have no byte limit, and the size checks are skipped.
struct Job {
    const char* name;
    std::vector<std::string> options;
    std::size_t parts;      // the parts it must make
    std::int64_t size = 0;  // bytes each part may take, for a size split
};

// The last writer runs the same ffmpeg command as the first and then changes the AVI's index, so a
// cut that trusted the index could land on a frame that is no I-VOP.
enum class AviWriter { ffmpeg, mencoder, gstreamer, ffmpeg_every_frame_flagged };

struct Inputs {
    const char* name;
    AviWriter writer;
    bool oggenc;  // the Vorbis encoded by oggenc, else by ffmpeg
};

class MuxSplitInterop : public ::testing::TestWithParam<Inputs> {
protected:
    // GTEST_SKIP and a fatal failure in SetUp both keep the test body from running. A failed make
    // returns only from make, so the later commands here still run after it.
    void SetUp() override {
        for (const char* tool : {"ffmpeg", "ffprobe", "oggdec", "oggenc", "ogminfo", "mkvmerge"})
            if (!testing_support::tool_available(tool)) GTEST_SKIP() << tool << " is not installed";
        // These two tools are asked for only by the rows that use them, so without them the other
        // writers are still tested.
        if (GetParam().writer == AviWriter::mencoder && !testing_support::tool_available("mencoder"))
            GTEST_SKIP() << "mencoder is not installed";
        if (GetParam().writer == AviWriter::gstreamer && !gstreamer_avi::available())
            GTEST_SKIP() << "GStreamer's avimux and libavcodec elements are not installed";
        // 24 s with a key frame every 1.2 s, and audio a little longer.
        switch (GetParam().writer) {
        case AviWriter::mencoder:
            // mencoder is given raw frames from a file, so the MPEG-4 stream and the AVI around it
            // are both its own work. keyint=30 at 25 fps gives the 1.2 s between key frames.
            make({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t",
                  "24", "-pix_fmt", "yuv420p", dir.file("in.y4m")});
            make({"mencoder", "-really-quiet", dir.file("in.y4m"), "-ovc", "lavc", "-lavcopts",
                  "vcodec=mpeg4:vbitrate=800:keyint=30", "-ffourcc", "XVID", "-o", avi});
            break;
        case AviWriter::gstreamer:
            ASSERT_EQ(gstreamer_avi::write_avi("testsrc2=size=320x240:rate=25", "24", 30, avi), "");
            break;
        case AviWriter::ffmpeg:
        case AviWriter::ffmpeg_every_frame_flagged:
            make({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-t",
                  "24", "-c:v", "mpeg4", "-vtag", "XVID", "-b:v", "800k", "-g", "30", avi});
            if (GetParam().writer == AviWriter::ffmpeg_every_frame_flagged) {
                // 24 s at 25 fps is 600 frames. A smaller count would mean that some entries were
                // not flagged and the row did not test what it is for.
                ASSERT_EQ(testing_support::flag_every_frame_key(avi), 600u);
            }
            break;
        }
        // The command stops before its output: ffmpeg applies options to the output file named
        // after them, so each branch appends its own codec and file.
        const std::vector<std::string> tone = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                               "sine=frequency=440:sample_rate=44100:duration=24.5", "-ac", "2"};
        if (GetParam().oggenc) {
            std::vector<std::string> wav = tone;
            wav.push_back(dir.file("in.wav"));
            make(wav);
            make({"oggenc", "-Q", "-o", ogg, dir.file("in.wav")});
        } else {
            std::vector<std::string> vorbis = tone;
            vorbis.insert(vorbis.end(), {"-c:a", "libvorbis", ogg});
            make(vorbis);
        }
        make({kTool, "mux", avi, ogg, whole});
    }
    void make(const std::vector<std::string>& argv) {
        const auto result = run_tool(argv);
        ASSERT_EQ(result.exit_status, 0) << argv[0] << ": " << result.err;
    }

    // Members are initialized in the order of declaration, and the paths below call dir.file(), so
    // dir must stay first.
    testing_support::TempDir dir;
    std::string avi = dir.file("in.avi"), ogg = dir.file("in.ogg"), whole = dir.file("whole.ogm");
};

TEST_P(MuxSplitInterop, PartsAreCleanAndJoinToTheInputs) {
    const std::int64_t whole_size = static_cast<std::int64_t>(testing_support::read_file(whole).size());
    // Three parts of a third each could hold the whole file only with no bytes to spare, yet each
    // part carries headers of its own and must begin at a key frame. Hence four parts: for a whole
    // of 3,000,000 bytes the limit is 1,000,000, and what does not fit goes into a fourth.
    const std::int64_t size = whole_size / 3;
    // N cuts make N + 1 parts. With a key frame every 30 frames, neither the times (3 s is frame
    // 75) nor frames 100 and 400 fall on one, so the cuts have to move to a key frame. The last
    // job names three cuts but allows two parts.
    const std::vector<Job> jobs = {
        {"size", {"--split-size", std::to_string(size)}, 4, size},
        {"equal parts", {"--parts", "3"}, 3},
        {"times", {"--split-at", "3,0:10.5,20"}, 4},
        {"frames", {"--split-at-frame", "100,400"}, 3},
        {"at most two", {"--split-at", "5,10,15", "--max-parts", "2"}, 2},
    };
    const auto avi_packets = ogm_checks::video_packets(avi);
    const auto input_pcm = ogm_checks::vorbis_pcm(ogg, dir.path().string());
    ASSERT_EQ(input_pcm.size(), 1u);
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.name);
        // The job's index keeps the outputs apart: job 1 writes film-10.ogm, film-11.ogm and so
        // on. The index must stay below 10, as an eleventh job's own name would be film-10.ogm,
        // job 1's first part.
        const std::string out = dir.file(std::string("film-") + std::to_string(&job - jobs.data()) + ".ogm");
        std::vector<std::string> argv = {kTool, "mux", avi, ogg, out};
        argv.insert(argv.end(), job.options.begin(), job.options.end());
        const auto run = run_tool(argv);
        // A fatal failure here or in the loop below ends the whole test, so the jobs after it are
        // not run.
        ASSERT_EQ(run.exit_status, 0) << run.err;
        // A split writes numbered parts only, and nothing under the name it was given.
        EXPECT_FALSE(testing_support::file_exists(out));
        std::vector<ogm_checks::VideoPacket> packets;
        Bytes pcm;
        std::int64_t total = 0;
        for (std::size_t i = 0; i < job.parts; ++i) {
            // Drops the four characters of ".ogm" and puts the part's number, counted from 0,
            // before the extension.
            const std::string part = out.substr(0, out.size() - 4) + std::to_string(i) + ".ogm";
            SCOPED_TRACE(part);
            ASSERT_TRUE(testing_support::file_exists(part));
            EXPECT_EQ(ogm_checks::ffprobe_warnings(part), "");
            EXPECT_EQ(ogm_checks::ffmpeg_decode_errors(part), "");
            // One entry for each of the two streams: video and audio must both start at zero, not
            // at their time in the film.
            EXPECT_EQ(ogm_checks::start_times(part), std::vector<std::string>(2, "0.000000"));
            EXPECT_EQ(ogm_checks::mkvmerge_tracks(part, "video"), 1);
            EXPECT_EQ(ogm_checks::mkvmerge_tracks(part, "audio"), 1);
            EXPECT_EQ(ogm_checks::ogminfo(part).find("error"), std::string::npos);
            // The players are optional: without them their checks are left out and the rest still
            // runs.
            if (testing_support::tool_available("mplayer")) {
                const auto play = ogm_checks::mplayer_play(part, dir.path().string());
                EXPECT_TRUE(play.to_the_end && play.video == 1 && play.audio == 1) << play.report;
            }
            if (testing_support::tool_available("mpv")) {
                const auto play = ogm_checks::mpv_play(part, dir.path().string());
                EXPECT_TRUE(play.to_the_end && play.video == 1 && play.audio == 1) << play.report;
                EXPECT_EQ(play.audio_codec, "vorbis") << play.report;
                EXPECT_EQ(play.complaints, "");
            }
            const auto part_packets = ogm_checks::video_packets(part);
            ASSERT_FALSE(part_packets.empty());
            // The flag is what the container and demuxer say, the picture type is what the decoder
            // finds. Both are checked, since an input that flags every frame could make the first
            // hold at a wrong cut.
            EXPECT_EQ(first_video_flags(part).substr(0, 1), "K");
            EXPECT_EQ(first_picture_type(part), "I");
            const auto size_bytes = static_cast<std::int64_t>(testing_support::read_file(part).size());
            total += size_bytes;
            if (job.size > 0) { EXPECT_LE(size_bytes, job.size); }
            packets.insert(packets.end(), part_packets.begin(), part_packets.end());
            // at(0) throws when a part has no Vorbis stream, which gtest reports as a failure,
            // where [0] would read past the end.
            const Bytes part_pcm = ogm_checks::vorbis_pcm(part, dir.path().string()).at(0);
            pcm.insert(pcm.end(), part_pcm.begin(), part_pcm.end());
        }
        // The name one past the last expected part must be free, or the tool made more parts than
        // the job allows.
        EXPECT_FALSE(testing_support::file_exists(out.substr(0, out.size() - 4) + std::to_string(job.parts) + ".ogm"));
        // Equal counts are needed before the loop indexes both lists. Times are not compared, as
        // they start again from 0 in each part.
        ASSERT_EQ(packets.size(), avi_packets.size());
        for (std::size_t i = 0; i < packets.size(); ++i)
            EXPECT_EQ(packets[i].size_and_hash, avi_packets[i].size_and_hash) << "packet " << i;
        // Byte equality shows that no sample is lost, repeated or changed where the parts meet.
        EXPECT_TRUE(pcm == input_pcm[0]) << "the parts' audio joined is not the input's";
        // The repeated headers may add at most 1%: parts of a 3,000,000-byte file may total
        // 3,030,000.
        if (job.size > 0) { EXPECT_LE(static_cast<double>(total), 1.01 * static_cast<double>(whole_size)); }
    }
}

// Each writer appears once, paired with one of the two Vorbis encoders. The names become part of
// the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Writers, MuxSplitInterop,
                         ::testing::Values(Inputs{"ffmpeg_oggenc", AviWriter::ffmpeg, true},
                                           Inputs{"mencoder_ffmpeg", AviWriter::mencoder, false},
                                           Inputs{"gstreamer_oggenc", AviWriter::gstreamer, true},
                                           Inputs{"ffmpeg_flagged", AviWriter::ffmpeg_every_frame_flagged, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
