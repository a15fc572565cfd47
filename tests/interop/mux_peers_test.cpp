// combine_avi_ogg and convkit mux beside their peers on the same inputs:
// ogmmerge for the whole file, ogmsplit on ogmmerge's output for a split,
// ogmmerge's stream headers for audio files. What must hold
// for ours is checked; where the peers' files differ (ffprobe's warnings,
// where ogmsplit's audio split lands against its video split) is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "convkit/convkit.h"
#include "ogm_checks.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Bytes;
using testing_support::run_tool;

constexpr int kRate = 44100, kChannels = 2;
constexpr double kFrameSeconds = 0.04;  // 25 fps

int combine(std::string avi, std::string ogg, std::string out, long split_ms) {
    return combine_avi_ogg(avi.data(), ogg.data(), out.data(), split_ms);
}

// Seconds of the file's first Vorbis stream, as oggdec decodes it.
double audio_seconds(const std::string& file, const std::string& scratch) {
    const std::vector<Bytes> pcm = ogm_checks::vorbis_pcm(file, scratch);
    return pcm.empty() ? 0 : static_cast<double>(pcm[0].size()) / (2.0 * kChannels * kRate);
}

class MuxPeers : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"ffmpeg", "ffprobe", "oggenc", "oggdec", "ogmmerge", "ogmsplit"})
            if (!testing_support::tool_available(tool)) GTEST_SKIP() << tool << " is not installed";
        // A key frame every second, closed groups: both muxers can split at 3 s.
        make({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t",
              "6", "-c:v", "mpeg4", "-vtag", "XVID", "-g", "25", "-flags", "+cgop", "-sc_threshold", "1000000000",
              avi});
        make({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
              "sine=frequency=440:sample_rate=44100:duration=6", "-ac", "2", wav});
        make({"oggenc", "-Q", "-o", ogg, wav});
        make({"ogmmerge", "-q", "-o", theirs, avi, ogg});
    }
    void make(const std::vector<std::string>& argv) {
        const auto result = run_tool(argv);
        ASSERT_EQ(result.exit_status, 0) << argv[0] << ": " << result.err;
    }
    std::string scratch() const { return dir.path().string(); }

    testing_support::TempDir dir;
    std::string avi = dir.file("film.avi"), wav = dir.file("film.wav"), ogg = dir.file("film.ogg");
    std::string theirs = dir.file("theirs.ogm");
};

TEST_F(MuxPeers, WholeFileBesideOgmmerge) {
    const std::string ours = dir.file("ours.ogm");
    ASSERT_EQ(combine(avi, ogg, ours, 0), 0);
    EXPECT_EQ(ogm_checks::ffprobe_warnings(ours), "");
    const auto packets = ogm_checks::video_packets(ours), avi_packets = ogm_checks::video_packets(avi),
               their_packets = ogm_checks::video_packets(theirs);
    ASSERT_EQ(packets.size(), avi_packets.size());
    for (std::size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].size_and_hash, avi_packets[i].size_and_hash) << "packet " << i;
        EXPECT_NEAR(packets[i].time, avi_packets[i].time, 1e-3) << "packet " << i;
    }
    const auto input_pcm = ogm_checks::vorbis_pcm(ogg, scratch());
    EXPECT_TRUE(ogm_checks::vorbis_pcm(ours, scratch()) == input_pcm);

    std::cout << "ogmmerge: " << their_packets.size() << " video packets (ours " << packets.size()
              << "), audio " << (ogm_checks::vorbis_pcm(theirs, scratch()) == input_pcm ? "the input's" : "not the input's")
              << "; ffprobe -v warning on its file:\n"
              << ogm_checks::ffprobe_warnings(theirs);
}

// An AVI whose first stream is its audio (ffmpeg writes streams in the order
// it is given them): ogmmerge takes its video, and so does the muxer.
TEST_F(MuxPeers, AviWhoseFirstStreamIsAudioBesideOgmmerge) {
    const std::string audio_first = dir.file("audio-first.avi"), ours = dir.file("ours.ogm"),
                      peer = dir.file("peer.ogm");
    make({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", avi, "-i", wav, "-map", "1:a", "-map", "0:v", "-c:v", "copy",
          "-c:a", "libmp3lame", audio_first});
    make({"ogmmerge", "-q", "-o", peer, audio_first, ogg});
    ASSERT_EQ(combine(audio_first, ogg, ours, 0), 0);
    const auto packets = ogm_checks::video_packets(ours), avi_packets = ogm_checks::video_packets(avi);
    ASSERT_EQ(packets.size(), avi_packets.size());
    EXPECT_EQ(packets.size(), ogm_checks::video_packets(peer).size());
    for (std::size_t i = 0; i < packets.size(); ++i)
        EXPECT_EQ(packets[i].size_and_hash, avi_packets[i].size_and_hash) << "packet " << i;
    EXPECT_TRUE(ogm_checks::vorbis_pcm(ours, scratch()) == ogm_checks::vorbis_pcm(ogg, scratch()));
    // Split at the key frame of 3 s, as from the file whose video is first.
    ASSERT_EQ(combine(audio_first, ogg, dir.file("split.ogm"), 3500), 1);
    EXPECT_EQ(static_cast<double>(ogm_checks::video_packets(dir.file("split0.ogm")).size()) * kFrameSeconds, 3.0);
}

TEST_F(MuxPeers, SplitBesideOgmsplit) {
    // Both split at the key frame of 3 s, the last one before 3.5 s.
    const std::string ours = dir.file("ours.ogm"), first = dir.file("ours0.ogm"), second = dir.file("ours1.ogm");
    ASSERT_EQ(combine(avi, ogg, ours, 3500), 1);
    EXPECT_FALSE(testing_support::file_exists(ours));
    for (const std::string& part : {first, second}) EXPECT_EQ(ogm_checks::ffprobe_warnings(part), "") << part;
    const double video_end = static_cast<double>(ogm_checks::video_packets(first).size()) * kFrameSeconds;
    EXPECT_DOUBLE_EQ(video_end, 3.0);
    // The audio is split at the video's split instant, to the sample.
    EXPECT_DOUBLE_EQ(audio_seconds(first, scratch()), 3.0);
    EXPECT_EQ(ogm_checks::start_times(second), std::vector<std::string>(2, "0.000000"));
    Bytes joined = ogm_checks::vorbis_pcm(first, scratch())[0];
    const Bytes rest = ogm_checks::vorbis_pcm(second, scratch())[0];
    joined.insert(joined.end(), rest.begin(), rest.end());
    EXPECT_TRUE(joined == ogm_checks::vorbis_pcm(ogg, scratch())[0]);

    const std::string base = dir.file("theirs-split.ogm");
    const auto split = run_tool({"ogmsplit", "-n", "2", "-t", "3.5", "-o", base, theirs});
    ASSERT_EQ(split.exit_status, 0) << split.err;
    const std::string their_first = dir.file("theirs-split-000001.ogm"), their_second = dir.file("theirs-split-000002.ogm");
    const double their_video_end = static_cast<double>(ogm_checks::video_packets(their_first).size()) * kFrameSeconds;
    const double their_audio_end = audio_seconds(their_first, scratch());
    std::cout << "ogmsplit: part 1 video ends at " << their_video_end << " s, its audio at " << their_audio_end
              << " s (" << (their_audio_end - their_video_end) << " s past; ours: " << video_end << " s and "
              << audio_seconds(first, scratch()) << " s); part 2 starts at";
    for (const std::string& start : ogm_checks::start_times(their_second)) std::cout << " " << start;
    std::cout << " (video, audio)\n";
    for (const std::string& part : {their_first, their_second})
        std::cout << "ffprobe -v warning on " << part.substr(part.rfind('/') + 1) << ":\n"
                  << ogm_checks::ffprobe_warnings(part);
}

// An OGM audio stream's header holds what ogmmerge's does for the same
// AC-3, MP3 and WAVE files, as ogminfo reads them: format, channels, rate,
// bytes per second, block alignment (and PCM's bits per sample).
TEST_F(MuxPeers, AudioStreamHeadersAsOgmmergeWritesThem) {
    const std::string ac3 = dir.file("film.ac3"), mp3 = dir.file("film.mp3"), pcm = dir.file("plain.wav");
    make({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav, "-c:a", "ac3", "-b:a", "192k", ac3});
    make({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav, "-ac", "1", "-c:a", "libmp3lame", "-b:a", "96k", mp3});
    // Without the LIST chunk of ffmpeg's, which ogmmerge refuses.
    make({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav, "-map_metadata", "-1", "-fflags", "+bitexact", pcm});
    const std::string ours = dir.file("ours.ogm"), peer = dir.file("peer.ogm");
    make({"ogmmerge", "-q", "-o", peer, avi, ac3, mp3, pcm});
    make({CONVKIT_TOOL, "mux", avi, ours, "--audio", ac3, "--audio", mp3, "--audio", pcm});
    // Each audio stream's line without its serial number; AC-3's bits per
    // sample, which mean nothing for it, left out (ogmmerge writes 2).
    const char* const kHeaders = R"(
import re, sys
for line in sys.stdin:
    m = re.search(r'\((a\d)/serial \d+\) (codec: .*)', line)
    if m:
        fields = m.group(2).strip()
        if '(AC3)' in fields: fields = re.sub(r'bits per sample: \d+ ', '', fields)
        print(m.group(1), fields)
)";
    const auto headers = [&](const std::string& file) {
        const auto read = run_tool({"python3", "-c", kHeaders}, ogm_checks::ogminfo(file));
        EXPECT_EQ(read.exit_status, 0) << read.err;
        return read.out;
    };
    const std::string theirs_read = headers(peer);
    EXPECT_EQ(std::count(theirs_read.begin(), theirs_read.end(), '\n'), 3) << theirs_read;
    EXPECT_EQ(headers(ours), theirs_read);
}

}  // namespace
