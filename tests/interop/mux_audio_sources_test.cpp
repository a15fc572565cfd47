// convkit mux's audio from any mix of sources as outside tools see it: the
// film's Ogg file or none, second Ogg Vorbis files, raw AC-3 files, all
// made here by ffmpeg. Every output is clean to ffprobe, ffmpeg, ogminfo
// and mkvmerge; each stream gives back its input (AC-3 frames byte for
// byte, Vorbis decoded by oggdec sample for sample), whole or joined from
// the parts of a split, and a size split keeps every part within the size.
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

class MuxAudioSources : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"ffmpeg", "ffprobe", "oggdec", "ogminfo", "mkvmerge"})
            if (!testing_support::tool_available(tool)) GTEST_SKIP() << tool << " is not installed";
        make({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=8", "-c:a", "ac3", "-b:a", "192k",
              ac3});
        // Shorter than the film: the parts after 3 s hold none of it.
        make({"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=22050:duration=3", "-c:a", "libvorbis", vorbis});
    }
    void make(std::vector<std::string> args) const {
        args.insert(args.begin(), {"ffmpeg", "-nostdin", "-v", "error", "-y"});
        const auto run = run_tool(args);
        ASSERT_EQ(run.exit_status, 0) << run.err;
    }
    Bytes copied_ac3(const std::string& file, int index) const {
        return ogm_checks::copied_ac3(file, index, dir.path().string());
    }
    // What every outside reader must say of a written file: nothing amiss.
    void expect_clean(const std::string& file, int audio_tracks) const {
        SCOPED_TRACE(file);
        EXPECT_EQ(ogm_checks::ffprobe_warnings(file), "");
        EXPECT_EQ(ogm_checks::ffmpeg_decode_errors(file), "");
        EXPECT_EQ(ogm_checks::start_times(file).size(), static_cast<std::size_t>(1 + audio_tracks));
        const std::string ogminfo = ogm_checks::ogminfo(file);
        EXPECT_EQ(ogminfo.find("rror"), std::string::npos) << ogminfo;
        const auto probe = run_tool({"mkvmerge", "-J", file});
        EXPECT_NE(probe.out.find("\"errors\": []"), std::string::npos) << probe.out;
        EXPECT_NE(probe.out.find("\"warnings\": []"), std::string::npos) << probe.out;
    }
    testing_support::ToolResult mux(std::vector<std::string> argv) const {
        argv.insert(argv.begin(), {kTool, "mux"});
        return run_tool(argv);
    }
    // film.ogm's part `index`: film0.ogm, film1.ogm…
    static std::string part_name(const std::string& out, int index) {
        return out.substr(0, out.size() - 4) + std::to_string(index) + ".ogm";
    }
    testing_support::TempDir dir;
    const std::string ac3 = dir.file("dvd.ac3"), vorbis = dir.file("commentary.ogg");
};

// The mixes of sources, whole: the tracks in the order given, each its
// input's audio.
TEST_F(MuxAudioSources, EverySourceIsATrackInTheOrderGiven) {
    struct Row {
        const char* name;
        std::vector<std::string> names;  // AVI [OGG] OUT
        std::vector<std::string> audio;  // --audio files
        int ac3_index;                   // the AC-3 track among the audio, -1 none
        int vorbis_index;                // the second Vorbis file's track, -1 none
        int vorbis_tracks;
    };
    const std::string out = dir.file("out.ogm");
    const std::vector<Row> rows = {
        {"OggAndAnotherOgg", {kAvi, kOgg, out}, {vorbis}, -1, 1, 2},
        {"Ac3WithoutOgg", {kAvi, out}, {ac3}, 0, -1, 0},
        {"OggThenAc3ThenOgg", {kAvi, kOgg, out}, {ac3, vorbis}, 1, 2, 2},
        {"AnotherOggAndAc3WithoutOgg", {kAvi, out}, {vorbis, ac3}, 1, 0, 1},
    };
    const Bytes ac3_input = testing_support::read_file(ac3);
    const Bytes vorbis_input = ogm_checks::oggdec_pcm(vorbis, dir.path().string());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> argv = row.names;
        for (const std::string& file : row.audio) argv.insert(argv.end(), {"--audio", file});
        const auto run = mux(argv);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        expect_clean(out, static_cast<int>(row.audio.size()) + (row.names.size() == 3 ? 1 : 0));
        EXPECT_EQ(ogm_checks::mkvmerge_tracks(out, "audio"), static_cast<int>(row.audio.size()) + (row.names.size() == 3 ? 1 : 0));
        if (row.ac3_index >= 0) { EXPECT_TRUE(copied_ac3(out, row.ac3_index) == ac3_input); }
        const std::vector<Bytes> pcm = ogm_checks::vorbis_pcm(out, dir.path().string());
        ASSERT_EQ(pcm.size(), static_cast<std::size_t>(row.vorbis_tracks));
        // The Vorbis streams in track order: the AC-3 track is none of them.
        const int vorbis_at = row.vorbis_index - (row.ac3_index >= 0 && row.ac3_index < row.vorbis_index ? 1 : 0);
        if (row.vorbis_index >= 0) { EXPECT_TRUE(pcm[static_cast<std::size_t>(vorbis_at)] == vorbis_input); }
    }
}

// Splits of every kind with AC-3 and a second Ogg file: each part clean and
// within the size, every part's tracks the same, the parts joined their
// inputs' audio; past the end of the short Vorbis file its track is empty.
TEST_F(MuxAudioSources, SplitsCutEverySourceAndSizesCountThem) {
    struct Row {
        const char* name;
        std::vector<std::string> split;
        std::size_t parts;
        std::int64_t size;  // bytes a part may take, 0: no size
        bool joins = true;  // the parts' audio joined is the inputs' (no delay cut it)
    };
    const std::vector<Row> rows = {
        {"Size", {"--split-size", "90KiB"}, 0, 90 * 1024},
        {"EqualParts", {"--parts", "3"}, 3, 0},
        {"TimesPastTheShortFile", {"--split-at", "2.5,5"}, 3, 0},
        // The AC-3 runs on past the video into the last part; the film's
        // Vorbis starts cut off.
        {"SizeWithDelays", {"--split-size", "90KiB", "--sync", "2=700", "--sync", "1=-1500"}, 0, 90 * 1024, false},
    };
    const Bytes ac3_input = testing_support::read_file(ac3);
    const Bytes vorbis_input = ogm_checks::oggdec_pcm(vorbis, dir.path().string());
    const Bytes film_input = ogm_checks::oggdec_pcm(kOgg, dir.path().string());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string out = dir.file(std::string(row.name) + ".ogm");
        std::vector<std::string> argv = {kAvi, kOgg, out, "--audio", ac3, "--audio", vorbis, "--json"};
        argv.insert(argv.end(), row.split.begin(), row.split.end());
        const auto run = mux(argv);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        std::size_t parts = 0;
        while (testing_support::file_exists(dir.file(std::string(row.name) + std::to_string(parts) + ".ogm"))) ++parts;
        if (row.parts > 0) { EXPECT_EQ(parts, row.parts); }
        EXPECT_GE(parts, 3u);
        Bytes ac3_joined, vorbis_joined, film_joined;
        for (std::size_t i = 0; i < parts; ++i) {
            const std::string part = dir.file(std::string(row.name) + std::to_string(i) + ".ogm");
            expect_clean(part, 3);
            if (row.size > 0) { EXPECT_LE(testing_support::read_file(part).size(), static_cast<std::size_t>(row.size)); }
            const Bytes frames = copied_ac3(part, 1);
            ac3_joined.insert(ac3_joined.end(), frames.begin(), frames.end());
            const std::vector<Bytes> pcm = ogm_checks::vorbis_pcm(part, dir.path().string());
            ASSERT_EQ(pcm.size(), 2u);
            film_joined.insert(film_joined.end(), pcm[0].begin(), pcm[0].end());
            vorbis_joined.insert(vorbis_joined.end(), pcm[1].begin(), pcm[1].end());
        }
        if (!row.joins) continue;
        EXPECT_TRUE(ac3_joined == ac3_input);
        EXPECT_TRUE(film_joined == film_input);
        EXPECT_TRUE(vorbis_joined == vorbis_input) << vorbis_joined.size() << " bytes of " << vorbis_input.size();
    }
}

// The second half of a cut, by ogg-cut or by vcut, begins with samples its
// first page's granule tells decoders to drop. As the OGG file or an
// --audio file, whole or split, the OGM's track plays exactly the input's
// samples: oggdec gives them back, and ffmpeg decodes as many as from the
// input itself.
TEST_F(MuxAudioSources, AVorbisFileThatStartsTrimmedKeepsItsTrim) {
    std::vector<std::pair<std::string, std::vector<std::string>>> cutters = {
        {"ogg-cut", {kTool, "ogg-cut", kOgg, dir.file("ogg-cut-a.ogg"), dir.file("ogg-cut.ogg"), "--at", "100000"}}};
    if (testing_support::tool_available("vcut"))
        cutters.push_back({"vcut", {"vcut", kOgg, dir.file("vcut-a.ogg"), dir.file("vcut.ogg"), "70000"}});
    const auto ffmpeg_samples = [](const std::string& file) {
        const auto run = run_tool({"ffmpeg", "-nostdin", "-v", "error", "-i", file, "-map", "0:a:0", "-f", "s16le", "-"});
        return run.out.size() / 4;
    };
    for (const auto& [cutter, argv] : cutters) {
        SCOPED_TRACE(cutter);
        ASSERT_EQ(run_tool(argv).exit_status, 0);
        const std::string half = dir.file(cutter + ".ogg");
        const Bytes input = ogm_checks::oggdec_pcm(half, dir.path().string());
        ASSERT_GT(input.size(), 0u);
        for (const bool as_audio : {false, true}) {
            SCOPED_TRACE(as_audio ? "--audio" : "OGG");
            const std::string out = dir.file(cutter + (as_audio ? "-audio" : "-ogg") + ".ogm");
            std::vector<std::string> names = {kAvi, half, out};
            if (as_audio) names = {kAvi, out, "--audio", half};
            ASSERT_EQ(mux(names).exit_status, 0);
            const std::vector<Bytes> whole = ogm_checks::vorbis_pcm(out, dir.path().string());
            ASSERT_EQ(whole.size(), 1u);
            EXPECT_TRUE(whole[0] == input) << whole[0].size() << " bytes of " << input.size();
            EXPECT_EQ(ffmpeg_samples(out), ffmpeg_samples(half));
            names.push_back("--split-at");
            names.push_back("4");
            ASSERT_EQ(mux(names).exit_status, 0);
            Bytes joined;
            for (int i = 0; i < 2; ++i) {
                const std::string part = part_name(out, i);
                expect_clean(part, 1);
                const std::vector<Bytes> pcm = ogm_checks::vorbis_pcm(part, dir.path().string());
                ASSERT_EQ(pcm.size(), 1u);
                joined.insert(joined.end(), pcm[0].begin(), pcm[0].end());
            }
            EXPECT_TRUE(joined == input) << joined.size() << " bytes of " << input.size();
        }
    }
}

// An AC-3 track with no frame in a part: the file shorter than the film
// and split after it ends, or cut inside its only frame. The track is
// there, ended cleanly, in every part, and mplayer plays the part to its end.
TEST_F(MuxAudioSources, AnAc3TrackWithNoFrameInAPartIsClean) {
    const std::string short_ac3 = dir.file("short.ac3"), cut_ac3 = dir.file("cut.ac3");
    make({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2", "-c:a", "ac3", short_ac3});
    Bytes cut = testing_support::read_file(ac3);
    cut.resize(300);  // a 768-byte frame cut short
    testing_support::write_file(cut_ac3, cut);
    struct Row {
        const char* name;
        std::string audio;
        std::vector<std::string> split;
        std::size_t parts;
        bool empty;  // no part holds any of it, which a warning says
    };
    for (const Row& row : {Row{"SplitAfterItsEnd", short_ac3, {"--split-at", "4"}, 2, false},
                           Row{"NoWholeFrame", cut_ac3, {}, 1, true}}) {
        SCOPED_TRACE(row.name);
        const std::string out = dir.file(std::string(row.name) + ".ogm");
        std::vector<std::string> argv = {kAvi, out, "--audio", row.audio};
        argv.insert(argv.end(), row.split.begin(), row.split.end());
        const auto run = mux(argv);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.err.find("warning: audio track 1 is empty") != std::string::npos, row.empty) << run.err;
        const std::string last =
            row.parts == 1 ? out : dir.file(std::string(row.name) + std::to_string(row.parts - 1) + ".ogm");
        expect_clean(last, 1);
        EXPECT_NE(ogm_checks::ogminfo(last).find("(AC3)"), std::string::npos);
        EXPECT_TRUE(copied_ac3(last, 0).empty());
        if (testing_support::tool_available("mplayer")) {
            const ogm_checks::MplayerPlay play = ogm_checks::mplayer_play(last, dir.path().string());
            EXPECT_TRUE(play.to_the_end) << play.report;
            EXPECT_EQ(play.video, 1) << play.report;
        }
    }
}

// The streams of other codecs in an --audio Ogg file are left out and
// named, as the film's Ogg file's are.
TEST_F(MuxAudioSources, AnotherOggFilesStreamsOfOtherCodecsAreLeftOutAndNamed) {
    const std::string mixed = dir.file("mixed.ogg"), out = dir.file("out.ogm");
    make({"-i", vorbis, "-f", "lavfi", "-i", "sine=frequency=600:sample_rate=48000:duration=2", "-map", "1", "-map",
          "0", "-c:a:0", "libopus", "-c:a:1", "libvorbis", mixed});
    const auto run = mux({kAvi, out, "--audio", mixed, "--json"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(run.out.find("\"left_out_streams\": [\"opus\"]"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("left out: opus"), std::string::npos) << run.out;
    expect_clean(out, 1);
    EXPECT_EQ(ogm_checks::vorbis_pcm(out, dir.path().string()).size(), 1u);
}

// What the mux refuses, writing nothing and leaving the files named as they were.
TEST_F(MuxAudioSources, WhatIsNoAudioOrNoOutputIsRefused) {
    const std::string text = dir.file("notes.txt"), empty = dir.file("empty.ac3"), opus = dir.file("opus.ogg"),
                      out = dir.file("refused.ogm"), audio_copy = dir.file("film-audio.ogg");
    testing_support::write_file(text, std::string("not audio at all\n"));
    testing_support::write_file(empty, std::string());
    make({"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=1", "-c:a", "libopus", opus});
    testing_support::write_file(audio_copy, testing_support::read_file(kOgg));
    struct Row {
        std::vector<std::string> argv;
        const char* message;
        int status;
    };
    const std::vector<Row> rows = {
        {{kAvi, out, "--audio", text}, "is no Ogg Vorbis, AC-3, MP3 or WAVE file", 1},
        {{kAvi, out, "--audio", empty}, "is no Ogg Vorbis, AC-3, MP3 or WAVE file", 1},
        {{kAvi, out, "--audio", opus}, "--audio takes Ogg Vorbis, AC-3, MP3 and WAVE files", 1},
        {{kAvi, out, "--audio", dir.path().string()}, "is a folder", 1},
        {{kAvi, out}, "takes its audio from --audio", 2},
        // AVI OGG with OUT forgotten: the Ogg file is not written over.
        {{kAvi, audio_copy, "--audio", ac3}, "is an Ogg audio file", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        const auto run = mux(row.argv);
        EXPECT_EQ(run.exit_status, row.status);
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        EXPECT_FALSE(testing_support::file_exists(out));
    }
    EXPECT_TRUE(testing_support::read_file(audio_copy) == testing_support::read_file(kOgg));
}

}  // namespace
