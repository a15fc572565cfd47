// --audio with WAVE files as outside tools see the result: PCM of 8 to 32
// bits that ffmpeg made (with its LIST chunk, the extensible format, or
// streamed to a pipe with no sizes) becomes an OGM audio stream whose
// samples come back exactly from ffmpeg's and mplayer's decoders, timed as
// ffprobe reads it; splits and a negative sync cut it to the sample.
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
const std::string kOgg = std::string(CONVKIT_SAMPLES_DIR) + "film.ogg";

class MuxWave : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"ffmpeg", "ffprobe", "ogminfo", "mkvmerge", "sh"})
            if (!testing_support::tool_available(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    // A WAVE file of `seconds` of tone in `codec` (pcm_s16le…); `piped`:
    // written to a pipe, so that its sizes stay unset.
    std::string wave(const std::string& name, const std::string& codec, const std::string& channels,
                     const std::string& rate, bool piped = false, const std::string& seconds = "8") const {
        const std::string file = dir.file(name);
        const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=" + rate +
                                    ":duration=" + seconds + " -ac " + channels + " -c:a " + codec + " -f wav " +
                                    (piped ? "- | cat > '" + file + "'" : "'" + file + "'");
        const auto run = run_tool({"sh", "-c", command});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        return file;
    }
    // Audio stream `map` of `file` as ffmpeg gives its samples in `format`
    // (s16le…): decoded for 16 bits, else copied.
    Bytes samples(const std::string& file, const std::string& map, const std::string& format) const {
        const std::string out = dir.file("samples.raw");
        const auto run = run_tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", file, "-map", map, "-c:a",
                                   "pcm_" + format, "-f", format, out});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        return testing_support::read_file(out);
    }
    // The PCM of the OGM's second audio stream as mkvmerge reads it: ffmpeg
    // takes any OGM PCM for 16 bits, mkvmerge heeds the bits per sample.
    Bytes mkvmerge_samples(const std::string& file, const std::string& format) const {
        const std::string mka = dir.file("remuxed.mka");
        const auto run = run_tool({"mkvmerge", "-q", "-o", mka, file});
        EXPECT_LT(run.exit_status, 2) << run.out;
        return samples(mka, "0:a:1", format);
    }
    // The OGM's second audio stream as mplayer's own Ogg demuxer and its
    // decoder give it, written as a WAVE file of `channels` (mplayer mixes
    // down to two by default), in `format`.
    Bytes mplayer_samples(const std::string& file, const std::string& channels, const std::string& format) const {
        const std::string played = dir.file("played.wav");
        const auto run = run_tool({"mplayer", "-really-quiet", "-noconsolecontrols", "-nolirc", "-vo", "null", "-vc",
                                   "null", "-aid", "1", "-channels", channels, "-ao", "pcm:fast:file=" + played, file});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        return samples(played, "0:a:0", format);
    }
    testing_support::ToolResult mux(const std::vector<std::string>& options, const std::string& out) const {
        std::vector<std::string> argv = {kTool, "mux", kAvi, kOgg, out};
        argv.insert(argv.end(), options.begin(), options.end());
        return run_tool(argv);
    }
    testing_support::TempDir dir;
};

// ffmpeg, mpv and mplayer read an OGM's PCM by its format tag alone, tag 1
// as 16 bits whatever its bits per sample say (ogmmerge's 8-, 24- and
// 32-bit tracks play as noise in all three): 8-bit samples go in as 16-bit
// ones and 24- and 32-bit ones as 32-bit float (tag 3). Every sample comes
// back from ffmpeg's and mplayer's decoders as the WAVE's, and from
// mkvmerge where it reads the format (it ignores float tracks, saying so).
TEST_F(MuxWave, PcmTracksCarryEverySample) {
    struct Row {
        const char* codec;
        const char* channels;
        const char* rate;
        bool piped;
        const char* format;   // of the raw samples
        const char* ogminfo;  // what ogminfo says of the stream
    };
    for (const Row& row :
         {Row{"pcm_s16le", "2", "44100", false, "s16le", "(0x0001) (PCM) bits per sample: 16 channels: 2  samples per second: 44100 avgbytespersec: 176400 blockalign: 4"},
          Row{"pcm_s16le", "1", "22050", true, "s16le", "(0x0001) (PCM) bits per sample: 16 channels: 1  samples per second: 22050 avgbytespersec: 44100 blockalign: 2"},
          Row{"pcm_u8", "1", "8000", false, "u8", "(0x0001) (PCM) bits per sample: 16 channels: 1  samples per second: 8000 avgbytespersec: 16000 blockalign: 2"},
          // Six channels: ffmpeg writes WAVE_FORMAT_EXTENSIBLE.
          Row{"pcm_s24le", "6", "48000", false, "s24le", "(0x0003) (unknown) bits per sample: 32 channels: 6  samples per second: 48000 avgbytespersec: 1152000 blockalign: 24"},
          Row{"pcm_s32le", "2", "96000", true, "s32le", "(0x0003) (unknown) bits per sample: 32 channels: 2  samples per second: 96000 avgbytespersec: 768000 blockalign: 8"}}) {
        SCOPED_TRACE(std::string(row.codec) + " " + row.channels + " " + row.rate + (row.piped ? " piped" : ""));
        const std::string input = wave("in.wav", row.codec, row.channels, row.rate, row.piped, "3"),
                          out = dir.file("out.ogm");
        const auto run = mux({"--audio", input}, out);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(ogm_checks::ffprobe_warnings(out), "");
        EXPECT_EQ(ogm_checks::ffmpeg_decode_errors(out), "");
        EXPECT_NE(ogm_checks::ogminfo(out).find(row.ogminfo), std::string::npos) << ogm_checks::ogminfo(out);
        const Bytes whole = samples(input, "0:a:0", row.format);
        EXPECT_GT(whole.size(), 20000u);
        EXPECT_TRUE(samples(out, "0:a:1", row.format) == whole) << "as ffmpeg decodes it";
        EXPECT_EQ(ogm_checks::packet_time_gaps(out, "a:1"), 0);
        if (std::string(row.format) != "s24le" && std::string(row.format) != "s32le") {
            EXPECT_EQ(ogm_checks::mkvmerge_tracks(out, "audio"), 2);
            EXPECT_TRUE(mkvmerge_samples(out, row.format) == whole);
        } else {
            EXPECT_NE(run_tool({"mkvmerge", "-J", out}).out.find("Unknown audio stream type 0x0003"), std::string::npos);
        }
        if (testing_support::tool_available("mplayer")) {
            EXPECT_TRUE(mplayer_samples(out, row.channels, row.format) == whole) << "as mplayer decodes it";
        }
    }
}

// 8-bit mono parts of a split: packets of whole 16-bit samples that ffmpeg
// decodes without a complaint, joined the WAVE's samples.
TEST_F(MuxWave, SplitEightBitPartsDecodeCleanly) {
    const std::string input = wave("u8.wav", "pcm_u8", "1", "11025"), out = dir.file("u8.ogm");
    const auto run = mux({"--audio", input, "--split-at", "3,6"}, out);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    Bytes joined;
    for (const char* part : {"u80.ogm", "u81.ogm", "u82.ogm"}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(ogm_checks::ffprobe_warnings(dir.file(part)), "");
        EXPECT_EQ(ogm_checks::ffmpeg_decode_errors(dir.file(part)), "");
        const Bytes audio = samples(dir.file(part), "0:a:1", "u8");
        joined.insert(joined.end(), audio.begin(), audio.end());
    }
    EXPECT_TRUE(joined == samples(input, "0:a:0", "u8"));
}

TEST_F(MuxWave, AWaveThroughAPipeIsCopiedFirst) {
    // The bytes ffmpeg writes to a pipe, read from one: the data chunk's
    // size unset, and no seeking.
    const std::string input = wave("piped.wav", "pcm_s16le", "2", "44100", true, "2"), out = dir.file("out.ogm");
    const auto run = run_tool({kTool, "mux", kAvi, kOgg, out, "--audio", "/dev/stdin"},
                              std::string(reinterpret_cast<const char*>(testing_support::read_file(input).data()),
                                          testing_support::read_file(input).size()));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(samples(out, "0:a:1", "s16le") == samples(input, "0:a:0", "s16le"));
}

TEST_F(MuxWave, SplitsAndANegativeSyncCutToTheSample) {
    const std::string input = wave("in.wav", "pcm_s16le", "2", "44100"), out = dir.file("film.ogm");
    const Bytes whole = samples(input, "0:a:0", "s16le");
    // The splits land on the key frames at 3 s and 6 s: 132300 sample frames of 4 bytes each.
    const auto run = mux({"--audio", input, "--split-at", "3.3,6"}, out);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    Bytes joined;
    std::vector<std::size_t> sizes;
    for (const char* part : {"film0.ogm", "film1.ogm", "film2.ogm"}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(ogm_checks::ffprobe_warnings(dir.file(part)), "");
        EXPECT_EQ(ogm_checks::start_times(dir.file(part)), std::vector<std::string>(3, "0.000000"));
        const Bytes audio = samples(dir.file(part), "0:a:1", "s16le");
        sizes.push_back(audio.size());
        joined.insert(joined.end(), audio.begin(), audio.end());
    }
    EXPECT_TRUE(joined == whole);
    EXPECT_EQ(sizes[0], 132300u * 4);
    EXPECT_EQ(sizes[1], 132300u * 4);

    // -500 ms: the first 22050 sample frames are cut; +250 ms: the track
    // starts at 0.25 s with every sample.
    const std::string trimmed = dir.file("trimmed.ogm"), delayed = dir.file("delayed.ogm");
    ASSERT_EQ(mux({"--audio", input, "--sync", "2=-500"}, trimmed).exit_status, 0);
    EXPECT_TRUE(samples(trimmed, "0:a:1", "s16le") == Bytes(whole.begin() + 22050 * 4, whole.end()));
    ASSERT_EQ(mux({"--audio", input, "--sync", "2=250"}, delayed).exit_status, 0);
    EXPECT_EQ(ogm_checks::ffprobe_warnings(delayed), "");
    EXPECT_TRUE(samples(delayed, "0:a:1", "s16le") == whole);
    const auto first = run_tool({"ffprobe", "-v", "error", "-select_streams", "a:1", "-show_entries",
                                 "packet=pts_time", "-read_intervals", "%+#1", "-of", "csv=p=0", delayed});
    EXPECT_EQ(first.out, "0.250000\n");
    EXPECT_EQ(ogm_checks::packet_time_gaps(delayed, "a:1"), 0);
}

TEST_F(MuxWave, WavesOfNoPcmAndFilesThatCannotSeekAreRefused) {
    const std::string out = dir.file("refused.ogm");
    const std::string adpcm = wave("adpcm.wav", "adpcm_ima_wav", "1", "22050", false, "1");
    const std::string empty = dir.file("empty.wav");
    ASSERT_EQ(run_tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "sine", "-t", "0", "-c:a",
                        "pcm_s16le", empty})
                  .exit_status,
              0);
    const std::string text = dir.file("notes.wav");
    testing_support::write_file(text, std::string("RIFF\x10\0\0\0WAVEjunk", 16) + std::string(200, 'x'));
    struct Row {
        std::string file;
        const char* message;
    };
    for (const Row& row : {Row{adpcm, "its samples are of format 0x0011 (IMA ADPCM), not PCM"},
                           Row{text, "holds no fmt chunk before its samples"},
                           Row{"/dev/null", "is no regular file: an audio file is read by seeking in it"}}) {
        SCOPED_TRACE(row.message);
        const auto run = mux({"--audio", row.file}, out);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        EXPECT_FALSE(testing_support::file_exists(out));
    }
    // A WAVE of no samples is a track, empty, with a warning.
    const auto run = mux({"--audio", empty}, out);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(run.err.find("warning: audio track 2 is empty"), std::string::npos) << run.err;
    EXPECT_EQ(ogm_checks::ffprobe_warnings(out), "");
}

}  // namespace
