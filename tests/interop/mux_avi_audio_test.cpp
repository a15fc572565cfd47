// --avi-audio as outside tools see it: the MP3, AC-3 and PCM streams of
// AVIs that ffmpeg, mencoder and GStreamer wrote (whose chunks hold several
// frames, parts of frames or one frame each) become OGM audio streams that
// ffmpeg copies back out frame for frame, after the Ogg file's Vorbis
// stream; a split's parts join to the same frames; a stream of another
// codec is left out with a warning; a start the AVI gives a stream delays it.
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
using testing_support::tool_available;

const std::string kTool = CONVKIT_TOOL;
// The samples directory is joined to the name with no separator, so CONVKIT_SAMPLES_DIR has to end
// in a slash.
const std::string kOgg = std::string(CONVKIT_SAMPLES_DIR) + "film.ogg";

// The helpers build on one another: ffmpeg_avi and mencoder_avi make an input through made, mux
// turns it into an OGM, and copied pulls one audio stream out of either file so that a test can
// compare the bytes. gtest constructs the fixture anew for each test, so files in dir are shared
// by the calls within one test and not between tests.
class MuxAviAudio : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp at the first tool not found, and gtest then doesn't run the
    // test body. mencoder and gst-launch-1.0 are not listed here because only some rows and one
    // whole test need them; those places ask for themselves.
    void SetUp() override {
        for (const char* tool : {"ffmpeg", "ffprobe", "ogminfo", "mkvmerge"})
            if (!tool_available(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    // The command in argv must itself write to dir.file(name), since name serves only to check for
    // the file and to build the returned path. The checks are EXPECT because gtest's fatal
    // assertions can't be used in a function that returns a value; after a failure the path still
    // comes back and the test goes on.
    std::string made(const std::string& name, const std::vector<std::string>& argv) const {
        const auto run = run_tool(argv);
        EXPECT_EQ(run.exit_status, 0) << run.err << run.out;
        EXPECT_TRUE(testing_support::file_exists(dir.file(name))) << name;
        return dir.file(name);
    }
    // 6 s of XviD with a key frame each second, and beside it the same tone
    // as MP3 (LAME at 128k), AC-3, PCM and IMA ADPCM, from ffmpeg.
    std::string ffmpeg_avi() const {
        // The one sine input is mapped four times, so the AVI holds video as stream 0 and audio
        // streams a:0 to a:3 in the order MP3, AC-3, PCM, ADPCM. The tests index by this order.
        // With 25 frames a second, -g 25 puts key frames at whole seconds, which is where the
        // split test cuts.
        return made("ffmpeg.avi", {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                   "testsrc=duration=6:size=160x120:rate=25", "-f", "lavfi", "-i",
                                   "sine=frequency=440:duration=6", "-map", "0", "-map", "1", "-map", "1", "-map", "1",
                                   "-map", "1", "-c:v", "mpeg4", "-vtag", "XVID", "-g", "25", "-c:a:0", "libmp3lame",
                                   "-b:a:0", "128k", "-c:a:1", "ac3", "-b:a:1", "192k", "-c:a:2", "pcm_s16le",
                                   "-c:a:3", "adpcm_ima_wav", "-ac", "2", dir.file("ffmpeg.avi")});
    }
    // mencoder's MP3 from LAME, from a raw AVI of ffmpeg's.
    std::string mencoder_avi(const std::string& name, const std::vector<std::string>& lame) const {
        // The raw AVI is the same for every set of LAME options, so a further call in the same
        // test would reuse it instead of encoding it again.
        const std::string raw = dir.file("raw.avi");
        if (!testing_support::file_exists(raw))
            made("raw.avi", {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                             "testsrc=duration=4:size=160x120:rate=25", "-f", "lavfi", "-i",
                             "sine=frequency=440:duration=4", "-c:v", "rawvideo", "-pix_fmt", "yuv420p", "-c:a",
                             "pcm_s16le", raw});
        std::vector<std::string> argv = {"mencoder", "-really-quiet", raw, "-ovc", "lavc", "-lavcopts",
                                         "vcodec=mpeg4", "-oac", "mp3lame", "-o", dir.file(name)};
        // These words go at the end of the command line as they are, so they may hold any mencoder
        // option and not just LAME's; the delay test passes -audio-delay this way.
        argv.insert(argv.end(), lame.begin(), lame.end());
        return made(name, argv);
    }
    // Audio stream `index` of `file` copied out by ffmpeg in `format` (mp3
    // without the tag and index frame its writer would add, ac3, s16le).
    Bytes copied(const std::string& file, int index, const std::string& format) const {
        // The name depends on the format alone, so each call overwrites the result of the last one
        // with the same format. That works because the bytes are read into memory before the
        // function returns, even when two calls stand in one comparison.
        const std::string out = dir.file("copied." + format);
        std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", file, "-map",
                                         "0:a:" + std::to_string(index), "-c", "copy", "-f", format};
        // A tag or index frame would be written anew for every file copied out, so the joined
        // parts of a split could not equal the bytes of the whole stream.
        if (format == "mp3") argv.insert(argv.end(), {"-write_xing", "0", "-id3v2_version", "0"});
        argv.push_back(out);
        const auto run = run_tool(argv);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        return testing_support::read_file(out);
    }
    // The result is returned unchecked, so that the caller can test both the exit status and the
    // warnings on stderr. With kOgg as the second input, the output's a:0 is its Vorbis stream and
    // the AVI's kept streams follow from a:1.
    testing_support::ToolResult mux(const std::string& avi, const std::vector<std::string>& options,
                                    const std::string& out) const {
        std::vector<std::string> argv = {kTool, "mux", "--avi-audio", avi, kOgg, out};
        argv.insert(argv.end(), options.begin(), options.end());
        return run_tool(argv);
    }
    testing_support::TempDir dir;
};

TEST_F(MuxAviAudio, EveryWritersStreamsComeBackFrameForFrame) {
    struct Stream {
        int in_avi;  // audio stream index in the AVI
        const char* format;
        const char* ogminfo;
    };
    struct Row {
        const char* writer;
        std::string avi;
        std::vector<Stream> streams;  // the OGM's audio streams 1, 2… in order
        // A null pointer means that stderr must not hold the word "warning" at all.
        const char* warning;          // what is said of a stream left out
    };
    std::vector<Row> rows = {
        {"ffmpeg",
         ffmpeg_avi(),
         {{0, "mp3", "(0x0055) (MP3)"}, {1, "ac3", "(0x2000) (AC3)"}, {2, "s16le", "(0x0001) (PCM) bits per sample: 16 channels: 2"}},
         "the AVI's stream 4 is left out: its samples are of format 0x0011 (IMA ADPCM), not PCM, MP3 or AC-3"}};
    // ffmpeg writes AC-3 and PCM of six channels as WAVE_FORMAT_EXTENSIBLE:
    // the OGM streams carry the codec its SubFormat names, as ogmmerge
    // writes the same streams stored under their own tags.
    rows.push_back({"ffmpeg, 5.1 in extensible formats",
                    made("surround.avi", {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                          "testsrc=duration=4:size=160x120:rate=25", "-f", "lavfi", "-i",
                                          "sine=frequency=440:duration=4:sample_rate=48000", "-map", "0", "-map", "1",
                                          "-map", "1", "-c:v", "mpeg4", "-vtag", "XVID", "-c:a:0", "ac3", "-c:a:1",
                                          "pcm_s16le", "-ac", "6", dir.file("surround.avi")}),
                    {{0, "ac3", "(0x2000) (AC3) bits per sample: 0 channels: 6"},
                     {1, "s16le", "(0x0001) (PCM) bits per sample: 16 channels: 6"}},
                    nullptr});
    // A missing optional writer only drops its rows; the ffmpeg rows above still run.
    if (tool_available("mencoder"))
        rows.push_back({"mencoder, LAME at a variable rate", mencoder_avi("vbr.avi", {"-lameopts", "vbr=2:q=4"}),
                        {{0, "mp3", "(0x0055) (MP3)"}}, nullptr});
    if (tool_available("gst-launch-1.0")) {
        rows.push_back({"GStreamer, lamemp3enc",
                        made("gst.avi", {"gst-launch-1.0", "-q", "audiotestsrc", "num-buffers=170", "!", "audioconvert",
                                         "!", "lamemp3enc", "!", "mpegaudioparse", "!", "mux.", "videotestsrc",
                                         "num-buffers=100", "!", "video/x-raw,width=160,height=120,framerate=25/1", "!",
                                         "avenc_mpeg4", "!", "mux.", "avimux", "name=mux", "!", "filesink",
                                         "location=" + dir.file("gst.avi")}),
                        {{0, "mp3", "(0x0055) (MP3)"}},
                        nullptr});
        // 100 buffers of audiotestsrc's default 1024 samples make about 2.3 s at 44100 Hz, against
        // 3 s of video (75 frames at 25 a second), so here the audio ends first.
        rows.push_back({"GStreamer, PCM",
                        made("gstpcm.avi", {"gst-launch-1.0", "-q", "audiotestsrc", "num-buffers=100", "!",
                                            "audioconvert", "!", "audio/x-raw,format=S16LE,rate=44100,channels=2", "!",
                                            "mux.", "videotestsrc", "num-buffers=75", "!",
                                            "video/x-raw,width=160,height=120,framerate=25/1", "!", "avenc_mpeg4", "!",
                                            "mux.", "avimux", "name=mux", "!", "filesink",
                                            "location=" + dir.file("gstpcm.avi")}),
                        {{0, "s16le", "(0x0001) (PCM) bits per sample: 16 channels: 2"}},
                        nullptr});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.writer);
        // Every row writes to the same name, so each mux also replaces the output of the row
        // before.
        const std::string out = dir.file("out.ogm");
        const auto run = mux(row.avi, {}, out);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(ogm_checks::ffprobe_warnings(out), "");
        EXPECT_EQ(ogm_checks::ffmpeg_decode_errors(out), "");
        const std::string listed = ogm_checks::ogminfo(out);
        // The 1 is the Ogg file's Vorbis stream. For the first row this gives 1 + 3 = 4 tracks,
        // which also shows that the ADPCM stream was not carried over.
        EXPECT_EQ(ogm_checks::mkvmerge_tracks(out, "audio"), static_cast<int>(1 + row.streams.size()));
        for (std::size_t i = 0; i < row.streams.size(); ++i) {
            const Stream& stream = row.streams[i];
            SCOPED_TRACE(stream.format);
            const Bytes frames = copied(row.avi, stream.in_avi, stream.format);
            // Two empty copies would compare equal, so this makes sure there is something to
            // compare. The 6 s of MP3 at 128k, for instance, come to about 96,000 bytes.
            EXPECT_GT(frames.size(), 10000u);
            EXPECT_TRUE(copied(out, static_cast<int>(i + 1), stream.format) == frames);
            EXPECT_NE(listed.find(stream.ogminfo), std::string::npos) << listed;
        }
        if (row.warning != nullptr) EXPECT_NE(run.err.find(row.warning), std::string::npos) << run.err;
        else EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
    }
}

TEST_F(MuxAviAudio, SplitPartsJoinToTheFramesAndTracksCountAfterTheOggFiles) {
    const std::string avi = ffmpeg_avi(), out = dir.file("film.ogm");
    // Track 1 is the Ogg file's Vorbis stream, 2 to 4 the AVI's.
    const auto run = mux(avi, {"--split-at", "2,4", "--language", "2=ger", "--title", "4=PCM"}, out);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    // Index i is the AVI's audio stream i, the part's audio stream i + 1 and the slot joined[i],
    // so this order must match that of ffmpeg_avi.
    const std::vector<const char*> formats = {"mp3", "ac3", "s16le"};
    std::vector<Bytes> joined(formats.size());
    // Two split times give three parts, numbered from 0. Both times fall on key frames, 50 and
    // 100.
    for (const char* part : {"film0.ogm", "film1.ogm", "film2.ogm"}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(ogm_checks::ffprobe_warnings(dir.file(part)), "");
        // The five streams are the video, the Vorbis stream and three from the AVI. Each must
        // start at zero in every part, so times are counted from the part's own beginning.
        EXPECT_EQ(ogm_checks::start_times(dir.file(part)), std::vector<std::string>(5, "0.000000"));
        for (std::size_t i = 0; i < formats.size(); ++i) {
            const Bytes audio = copied(dir.file(part), static_cast<int>(i + 1), formats[i]);
            // Plain appending in part order is enough because the copied formats carry no file
            // header. A frame lost or repeated at a cut would make the joined bytes differ.
            joined[i].insert(joined[i].end(), audio.begin(), audio.end());
        }
    }
    for (std::size_t i = 0; i < formats.size(); ++i)
        EXPECT_TRUE(joined[i] == copied(avi, static_cast<int>(i), formats[i])) << formats[i];
    // The middle part is read, which shows that the tags are not confined to the first. The
    // expected lines are tracks 2, 3 and 4 in a row: the language on the MP3, neither tag on the
    // AC-3, the title on the PCM.
    const auto tags = run_tool({"ffprobe", "-v", "error", "-show_entries", "stream_tags=language,title", "-of", "csv",
                                dir.file("film1.ogm")});
    EXPECT_NE(tags.out.find("stream,ger\nstream,\nstream,PCM"), std::string::npos) << tags.out;
}

TEST_F(MuxAviAudio, TheStartAnAviGivesAStreamDelaysIt) {
    if (!tool_available("mencoder")) GTEST_SKIP() << "mencoder is not installed";
    // mencoder's -audio-delay sets the audio stream's dwStart: 0.5 s.
    const std::string avi = mencoder_avi("delayed.avi", {"-lameopts", "cbr:br=128", "-audio-delay", "0.5"}),
                      out = dir.file("delayed.ogm");
    const auto run = mux(avi, {}, out);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(ogm_checks::ffprobe_warnings(out), "");
    // The interval "%+#1" makes ffprobe stop after one packet, so the output is that packet's time
    // and a newline, which the expected strings include.
    const auto first_time = [](const std::string& file, const char* stream) {
        return run_tool({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", "packet=pts_time",
                         "-read_intervals", "%+#1", "-of", "csv=p=0", file})
            .out;
    };
    // This checks the premise first: the AVI itself must carry the delay before the OGM's time can
    // say anything about the mux.
    EXPECT_EQ(first_time(avi, "a:0"), "0.500000\n");
    EXPECT_EQ(first_time(out, "a:1"), "0.500000\n");
    // The frames are still identical, so the delay lies in the timestamps and not in added
    // silence.
    EXPECT_TRUE(copied(out, 1, "mp3") == copied(avi, 0, "mp3"));
}

TEST_F(MuxAviAudio, AnAviWithoutAudioToKeepIsMuxedWithAWarning) {
    const std::string avi = made("silent.avi", {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                                "testsrc=duration=2:size=160x120:rate=25", "-c:v", "mpeg4", "-vtag",
                                                "XVID", dir.file("silent.avi")});
    const std::string out = dir.file("silent.ogm");
    const auto run = mux(avi, {}, out);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(run.err.find("the AVI has no audio stream to keep"), std::string::npos) << run.err;
    // The one track left is the Ogg file's Vorbis stream.
    EXPECT_EQ(ogm_checks::mkvmerge_tracks(out, "audio"), 1);
}

TEST_F(MuxAviAudio, TheTwoNameFormTakesTheAvisAudioAlone) {
    const std::string avi = ffmpeg_avi(), out = dir.file("alone.ogm");
    // The command is built here because the mux helper passes kOgg every time. Without a Vorbis
    // stream in front, the audio indexes of the AVI and the OGM are the same below.
    const auto run = run_tool({kTool, "mux", "--avi-audio", avi, out});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(ogm_checks::ffprobe_warnings(out), "");
    EXPECT_EQ(ogm_checks::mkvmerge_tracks(out, "audio"), 3);
    const std::vector<const char*> formats = {"mp3", "ac3", "s16le"};
    for (std::size_t i = 0; i < formats.size(); ++i)
        EXPECT_TRUE(copied(out, static_cast<int>(i), formats[i]) == copied(avi, static_cast<int>(i), formats[i]))
            << formats[i];
}

TEST_F(MuxAviAudio, ASizeSplitCountsTheAvisAudioAndTheWavesPcm) {
    // The AVI's three streams and a WAVE file beside them, in parts of at
    // most 600 KB that join to every stream's frames and samples.
    const std::string avi = ffmpeg_avi(), wave = made("pcm.wav", {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f",
                                                                  "lavfi", "-i", "sine=frequency=300:duration=6",
                                                                  "-c:a", "pcm_s16le", dir.file("pcm.wav")});
    const std::string out = dir.file("sized.ogm");
    const auto run = mux(avi, {"--audio", wave, "--split-size", "600KB"}, out);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    // The WAVE file's track comes after the AVI's three, so it is a:4 in each part and joined[3]
    // here.
    const std::vector<const char*> formats = {"mp3", "ac3", "s16le", "s16le"};
    std::vector<Bytes> joined(formats.size());
    std::size_t parts = 0;
    // The number of parts isn't known beforehand, so the loop counts up from sized0.ogm until a
    // name doesn't exist.
    for (;; ++parts) {
        const std::string part = dir.file("sized" + std::to_string(parts) + ".ogm");
        if (!testing_support::file_exists(part)) break;
        SCOPED_TRACE(part);
        // The tool's KB is 1000 bytes, so 600KB is 600,000.
        EXPECT_LE(testing_support::read_file(part).size(), 600000u);
        EXPECT_EQ(ogm_checks::ffprobe_warnings(part), "");
        for (std::size_t i = 0; i < formats.size(); ++i) {
            const Bytes audio = copied(part, static_cast<int>(i + 1), formats[i]);
            joined[i].insert(joined[i].end(), audio.begin(), audio.end());
        }
    }
    // The PCM alone forces this: 6 s of 44100 Hz 16-bit audio are 1,058,400 bytes in stereo from
    // the AVI and 529,200 in mono from the WAVE file. Together that is 1,587,600, more than two
    // parts of 600,000 can hold. It also fails the test if the loop found no part.
    EXPECT_GE(parts, 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(joined[i] == copied(avi, static_cast<int>(i), formats[i])) << formats[i];
    EXPECT_TRUE(joined[3] == copied(wave, 0, "s16le"));
}

}  // namespace
