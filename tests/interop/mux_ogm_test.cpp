// OGM files from AVIs made by ffmpeg and mencoder and Vorbis made by oggenc
// and ffmpeg, whole and split, written by the engine's writer and by the
// exported combine_avi_ogg over the engine's graph, as outside tools read
// them: no warning from ffprobe, clean decoding, the AVI's video packets
// at their times, each Vorbis stream decoding to the input's PCM, and
// nothing of the AVI's own audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "convkit/convkit.h"
#include "mux/input/ogg_source.h"
#include "mux/parts/split_plan.h"
#include "mux/parts/write_part.h"
#include "ogm_checks.h"
#include "mux/input/avi_video_input.h"
#include "support/files.h"
#include "support/ogg_table.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Bytes;
using testing_support::run_tool;

struct Case {
    const char* name;
    const char* frame_rate;
    const char* b_frames;  // ffmpeg's -bf; packets then come in decode order
    // ffmpeg arguments that make the Ogg file from the sine sources 0 and 1.
    std::vector<std::string> ogg_args;
    bool oggenc;  // the first source through oggenc instead
    bool drops;   // frames 10 to 12 left out: the AVI holds empty chunks for them
    double split_seconds;
    const char* vtag = "XVID";  // DIV3 and MP43 are MS-MPEG-4 v3, the rest MPEG-4 Part 2
    bool mp3 = false;           // an MP3 track in the AVI, which the output must not carry
    bool mencoder = false;      // the AVI written by mencoder (from ffmpeg's pictures)
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class MuxOgmInterop : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        for (const char* tool : {"ffmpeg", "ffprobe", "oggdec", "oggenc", "ogminfo", "mkvmerge"})
            if (!testing_support::tool_available(tool)) GTEST_SKIP() << tool << " is not installed";
        const Case& c = GetParam();
        if (c.mencoder && !testing_support::tool_available("mencoder")) GTEST_SKIP() << "mencoder is not installed";
        c.mencoder ? make_avi_with_mencoder() : make_avi_with_ffmpeg();
        const std::vector<std::string> sines = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=5.3",
                                                "-f", "lavfi", "-i", "sine=frequency=660:sample_rate=48000:duration=5.1"};
        if (c.oggenc) {
            std::vector<std::string> wav = sines;
            for (const auto& a : c.ogg_args) wav.push_back(a);
            wav.push_back(dir.file("in.wav"));
            make(wav);
            const auto result = run_tool({"oggenc", "-Q", "-o", ogg, dir.file("in.wav")});
            ASSERT_EQ(result.exit_status, 0) << result.err;
        } else {
            std::vector<std::string> args = sines;
            for (const auto& a : c.ogg_args) args.push_back(a);
            args.insert(args.end(), {"-c:a", "libvorbis", ogg});
            make(args);
        }
    }

    std::string codec() const {
        const std::string tag = GetParam().vtag;
        return tag == "DIV3" || tag == "MP43" ? "msmpeg4" : "mpeg4";
    }

    void make_avi_with_ffmpeg() {
        const Case& c = GetParam();
        std::vector<std::string> video = {"-f", "lavfi", "-i", std::string("testsrc=size=320x240:rate=") + c.frame_rate};
        if (c.mp3) video.insert(video.end(), {"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=44100"});
        video.insert(video.end(), {"-t", "5", "-c:v", codec(), "-vtag", c.vtag, "-g", "30", "-bf", c.b_frames,
                                   // Closed groups of pictures, as XviD writes them by
                                   // default: a split at a key frame then leaves no
                                   // B-frame without its reference.
                                   "-flags", "+cgop", "-sc_threshold", "1000000000"});
        if (c.mp3) video.insert(video.end(), {"-c:a", "libmp3lame"});
        if (c.drops) video.insert(video.end(), {"-vf", "select='not(between(n,10,12))'", "-fps_mode", "passthrough"});
        video.push_back(avi);
        make(video);
    }

    // mencoder encodes ffmpeg's pictures with its own copy of libavcodec
    // and writes the AVI (and the MP3 track) its own way.
    void make_avi_with_mencoder() {
        const Case& c = GetParam();
        const std::string pictures = dir.file("in.y4m"), tone = dir.file("tone.wav");
        make({"-f", "lavfi", "-i", std::string("testsrc=size=320x240:rate=") + c.frame_rate, "-t", "5", "-pix_fmt",
              "yuv420p", pictures});
        std::vector<std::string> args = {"mencoder", "-really-quiet", pictures, "-ovc", "lavc", "-lavcopts",
                                         "vcodec=" + codec() + ":keyint=30:vmax_b_frames=" + c.b_frames +
                                             ":cgop:sc_threshold=1000000000",
                                         "-ffourcc", c.vtag, "-o", avi};
        if (c.mp3) {
            make({"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=44100:duration=5", tone});
            args.insert(args.end(), {"-audiofile", tone, "-oac", "mp3lame"});
        } else {
            args.push_back("-nosound");
        }
        const auto result = run_tool(args);
        ASSERT_EQ(result.exit_status, 0) << result.out << result.err;
    }

    void make(std::vector<std::string> args) {
        args.insert(args.begin(), {"ffmpeg", "-nostdin", "-v", "error", "-y"});
        const auto result = run_tool(args);
        ASSERT_EQ(result.exit_status, 0) << result.err;
    }

    // Writes `range` to `out`; the report.
    mux::graph::PartReport mux(const std::string& out, const mux::graph::PartRange& range) {
        mux::graph::AviVideoInput video(avi.c_str());
        EXPECT_TRUE(video.ok());
        std::FILE* file = std::fopen(out.c_str(), "wb");
        mux::graph::PartReport report;
        EXPECT_TRUE(mux::graph::write_part(testing_support::installed_ogg_table(), video, ogg.c_str(), range, file,
                                           report))
            << report.error;
        std::fclose(file);
        return report;
    }

    // Checks that every file passes on its own. mkvmerge leaves out an
    // audio stream that holds nothing but its headers (`silent_tracks`).
    void expect_clean(const std::string& file, std::size_t audio_tracks, std::size_t silent_tracks = 0) {
        EXPECT_EQ(ogm_checks::ffprobe_warnings(file), "") << file;
        std::string errors = ogm_checks::ffmpeg_decode_errors(file);
        // With B-frames ffmpeg's MPEG-4 parser guesses presentation times
        // from packets in decode order, and its null muxer then complains
        // of the decode times it derives; it does the same on ogmmerge's
        // files. The pictures themselves are checked below.
        if (has_b_frames()) errors = ogm_checks::without_lines(errors, "non monotonically increasing dts");
        EXPECT_EQ(errors, "") << file;
        EXPECT_EQ(ogm_checks::mkvmerge_tracks(file, "video"), 1) << file;
        EXPECT_EQ(ogm_checks::mkvmerge_tracks(file, "audio"), static_cast<int>(audio_tracks - silent_tracks)) << file;
        const std::string info = ogm_checks::ogminfo(file);
        EXPECT_NE(info.find("(v1/"), std::string::npos) << info;
        EXPECT_NE(info.find("(a" + std::to_string(audio_tracks) + "/"), std::string::npos) << info;
        EXPECT_EQ(info.find("exit status"), std::string::npos) << info;
        if (testing_support::tool_available("mplayer")) {
            const ogm_checks::MplayerPlay play = ogm_checks::mplayer_play(file, dir.path().string());
            EXPECT_EQ(play.video, 1) << play.report;
            EXPECT_EQ(play.audio, static_cast<int>(audio_tracks)) << play.report;
            EXPECT_TRUE(play.to_the_end) << play.report;
        }
        if (testing_support::tool_available("mpv")) {
            const ogm_checks::MpvPlay play = ogm_checks::mpv_play(file, dir.path().string());
            EXPECT_EQ(play.video, 1) << play.report;
            EXPECT_EQ(play.audio, static_cast<int>(audio_tracks)) << play.report;
            EXPECT_TRUE(play.to_the_end) << play.report;
            // An OGM packet's time is where it stands in decode order, so
            // with B-frames mpv sees pictures come out earlier than the
            // one before; it says so of ogmmerge's files too (not of the AVI).
            std::string complaints = play.complaints;
            if (has_b_frames()) complaints = ogm_checks::without_lines(complaints, "Invalid video timestamp");
            EXPECT_EQ(complaints, "") << file;
        }
    }

    bool has_b_frames() const { return std::string(GetParam().b_frames) != "0"; }

    // The packets of `got` are the AVI's, byte for byte, shown at the AVI's
    // times (readers time B-frames by guesses of their own).
    void expect_packets(const std::vector<ogm_checks::VideoPacket>& got) {
        const auto expected = ogm_checks::video_packets(avi);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].size_and_hash, expected[i].size_and_hash) << "packet " << i;
            if (!has_b_frames()) {
                EXPECT_NEAR(got[i].time, expected[i].time, 1e-3) << "packet " << i;
            }
        }
    }

    // The split that the engine makes at the case's time.
    mux::graph::SplitPlan split_plan() {
        mux::graph::AviVideoInput video(avi.c_str());
        EXPECT_TRUE(video.ok());
        std::vector<long> rates;
        mux::graph::OggSource source(testing_support::installed_ogg_table());
        EXPECT_TRUE(source.open(ogg.c_str())) << source.error();
        for (const auto& stream : source.streams()) rates.push_back(stream.rate);
        mux::graph::SplitPlan plan;
        EXPECT_TRUE(
            mux::graph::plan_split(video, rates, static_cast<std::int64_t>(GetParam().split_seconds * 1e7), plan));
        return plan;
    }

    const std::vector<Bytes>& input_pcm() {
        if (input_pcm_.empty()) input_pcm_ = ogm_checks::vorbis_pcm(ogg, dir.path().string());
        return input_pcm_;
    }

    int combine(const std::string& out, long split_ms) {
        using testing_support::CName;
        return combine_avi_ogg(CName(avi), CName(ogg), CName(out), split_ms);
    }

    // The .ogm files in the folder.
    std::vector<std::string> outputs() const { return testing_support::names_in(dir.path().string(), ".ogm"); }

    // One file with every packet of the video and every sample of the audio.
    void expect_whole(const std::string& out) {
        expect_clean(out, input_pcm().size());
        const auto got = ogm_checks::video_packets(out);
        expect_packets(got);
        EXPECT_EQ(ogm_checks::decoded_pictures(out), ogm_checks::decoded_pictures(avi));
        const std::vector<Bytes> pcm = ogm_checks::vorbis_pcm(out, dir.path().string());
        ASSERT_EQ(pcm.size(), input_pcm().size());
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            EXPECT_FALSE(pcm[i].empty());
            EXPECT_TRUE(pcm[i] == input_pcm()[i]) << "audio stream " << i << ": " << pcm[i].size()
                                                  << " bytes against " << input_pcm()[i].size();
        }
    }

    // Two parts split at `plan`, each clean, that join to the inputs;
    // `silent_tracks` of the second part hold no audio.
    void expect_parts(const std::string& first, const std::string& second, const mux::graph::SplitPlan& plan,
                      std::size_t silent_tracks) {
        const std::size_t tracks = input_pcm().size();
        expect_clean(first, tracks);
        expect_clean(second, tracks, silent_tracks);

        auto joined = ogm_checks::video_packets(first);
        const auto later = ogm_checks::video_packets(second);
        ASSERT_FALSE(later.empty());
        EXPECT_NEAR(later.front().time, 0.0, 1e-9) << "the second part starts at 0";
        EXPECT_EQ(ogm_checks::start_times(second), std::vector<std::string>(1 + tracks, "0.000000"));
        const mux::graph::VideoFormat format = mux::graph::AviVideoInput(avi.c_str()).format();
        const double split_time = static_cast<double>(plan.frame) * format.scale / format.rate;
        for (auto packet : later) {
            packet.time += split_time;
            joined.push_back(packet);
        }
        expect_packets(joined);
        auto pictures = ogm_checks::decoded_pictures(first);
        const auto later_pictures = ogm_checks::decoded_pictures(second);
        pictures.insert(pictures.end(), later_pictures.begin(), later_pictures.end());
        EXPECT_EQ(pictures, ogm_checks::decoded_pictures(avi));

        const auto pcm_first = ogm_checks::vorbis_pcm(first, dir.path().string());
        const auto pcm_second = ogm_checks::vorbis_pcm(second, dir.path().string());
        ASSERT_EQ(pcm_first.size(), tracks);
        ASSERT_EQ(pcm_second.size(), tracks);
        for (std::size_t i = 0; i < tracks; ++i) {
            Bytes both = pcm_first[i];
            both.insert(both.end(), pcm_second[i].begin(), pcm_second[i].end());
            EXPECT_TRUE(both == input_pcm()[i]) << "audio stream " << i << ": " << pcm_first[i].size() << " + "
                                                << pcm_second[i].size() << " bytes against " << input_pcm()[i].size();
        }
    }

    testing_support::TempDir dir;
    std::string avi = dir.file("in.avi");
    std::string ogg = dir.file("in.ogg");

private:
    std::vector<Bytes> input_pcm_;
};

TEST_P(MuxOgmInterop, WholeFileCarriesTheInputsExactly) {
    const std::string out = dir.file("out.ogm");
    mux::graph::PartReport report = mux(out, mux::graph::whole_range(input_pcm().size()));
    expect_whole(out);
    // Frames counted with the dropped ones, as the AVI counts them.
    EXPECT_EQ(report.frames, mux::graph::AviVideoInput(avi.c_str()).frame_count());
}

TEST_P(MuxOgmInterop, SplitPartsJoinToTheInputs) {
    const mux::graph::SplitPlan plan = split_plan();
    const std::string first = dir.file("out0.ogm"), second = dir.file("out1.ogm");
    mux(first, mux::graph::part_before(plan));
    const mux::graph::PartReport report = mux(second, mux::graph::part_from(plan));
    expect_parts(first, second, plan,
                 static_cast<std::size_t>(std::count(report.samples.begin(), report.samples.end(), 0)));
}

// The same through the exported function, over the engine's graph: the
// AVI rendered, its decoder and display taken out, its own audio left in
// the graph and out of the file.
TEST_P(MuxOgmInterop, ExportWritesTheWholeFile) {
    const std::string out = dir.file("out.ogm");
    EXPECT_EQ(combine(out, 0), 0);
    EXPECT_EQ(std::vector<std::string>{"out.ogm"}, outputs());
    expect_whole(out);
}

TEST_P(MuxOgmInterop, ExportWritesTwoPartsThatJoin) {
    const mux::graph::SplitPlan plan = split_plan();
    const std::string out = dir.file("out.ogm");
    EXPECT_EQ(combine(out, static_cast<long>(GetParam().split_seconds * 1000)), 1);
    EXPECT_EQ((std::vector<std::string>{"out0.ogm", "out1.ogm"}), outputs());
    const std::string first = dir.file("out0.ogm"), second = dir.file("out1.ogm");
    std::size_t silent = 0;
    for (const Bytes& pcm : ogm_checks::vorbis_pcm(second, dir.path().string())) silent += pcm.empty() ? 1 : 0;
    expect_parts(first, second, plan, silent);
}

// ogmmerge (ogmtools) on the same inputs carries the same video packets.
// What ffprobe says of its file, and how its decoded audio compares with
// the input's, are printed, not checked: that is the peer's business.
TEST_P(MuxOgmInterop, PeerOgmmergeCarriesTheSamePackets) {
    if (!testing_support::tool_available("ogmmerge")) GTEST_SKIP() << "ogmmerge is not installed";
    const std::string ours = dir.file("ours.ogm"), theirs = dir.file("theirs.ogm");
    const auto merged = run_tool({"ogmmerge", "-q", "-o", theirs, avi, ogg});
    ASSERT_EQ(merged.exit_status, 0) << merged.out << merged.err;
    const std::vector<Bytes> input_pcm = ogm_checks::vorbis_pcm(ogg, dir.path().string());
    mux(ours, mux::graph::whole_range(input_pcm.size()));
    EXPECT_EQ(ogm_checks::ffprobe_warnings(ours), "");
    std::cout << "ffprobe -v warning on ogmmerge's file:\n" << ogm_checks::ffprobe_warnings(theirs);

    const auto our_packets = ogm_checks::video_packets(ours);
    const auto their_packets = ogm_checks::video_packets(theirs);
    ASSERT_EQ(our_packets.size(), their_packets.size());
    for (std::size_t i = 0; i < our_packets.size(); ++i)
        EXPECT_EQ(our_packets[i].size_and_hash, their_packets[i].size_and_hash) << "packet " << i;
    const auto their_pcm = ogm_checks::vorbis_pcm(theirs, dir.path().string());
    for (std::size_t i = 0; i < their_pcm.size() && i < input_pcm.size(); ++i)
        std::cout << "ogmmerge's audio stream " << i << ": " << their_pcm[i].size() << " bytes of PCM, the input's "
                  << input_pcm[i].size() << (their_pcm[i] == input_pcm[i] ? ", the same\n" : ", not the same\n");
}

const std::vector<std::string> kStereoFirst = {"-filter_complex", "[0][0]amerge=inputs=2", "-t", "5.3"};
const std::vector<std::string> kMono48k = {"-map", "1:a"};
const std::vector<std::string> kShortMono = {"-map", "1:a", "-t", "2"};
const std::vector<std::string> kTwoStreams = {"-map", "0:a", "-map", "1:a"};

INSTANTIATE_TEST_SUITE_P(Inputs, MuxOgmInterop,
                         ::testing::Values(
                             Case{"xvid_25fps_oggenc_stereo_44k", "25", "0", kStereoFirst, true, false, 2.3},
                             Case{"xvid_ntsc_film_ffmpeg_mono_48k", "24000/1001", "0", kMono48k, false, false, 3.1},
                             Case{"xvid_bframes_two_vorbis_streams", "25", "2", kTwoStreams, false, false, 1.9},
                             Case{"xvid_drop_frames_ffmpeg_mono_48k", "25", "0", kMono48k, false, true, 1.3},
                             // The audio ends before the split: the second part's audio
                             // stream has no samples.
                             Case{"xvid_audio_shorter_than_first_part", "25", "0", kShortMono, false, false, 3.5},
                             Case{"dx50_ntsc_mp3_track_oggenc_stereo_44k", "30000/1001", "0", kStereoFirst, true, false,
                                  2.7, "DX50", true},
                             Case{"div3_25fps_two_vorbis_streams", "25", "0", kTwoStreams, false, false, 2.1, "DIV3"},
                             Case{"mencoder_xvid_bframes_ntsc_mp3_track_mono_48k", "30000/1001", "2", kMono48k, false,
                                  false, 2.5, "XVID", true, true},
                             Case{"mencoder_div3_ntsc_film_oggenc_stereo_44k", "24000/1001", "0", kStereoFirst, true,
                                  false, 1.7, "DIV3", false, true},
                             Case{"mencoder_dx50_25fps_mp3_track_mono_48k", "25", "0", kMono48k, false, false, 3.3, "DX50",
                                  true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
