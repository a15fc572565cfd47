// Subtitles as convkit mux writes them, read by tools nobody here wrote:
// ffmpeg gives every cue back as SubRip at its times to the millisecond,
// ffprobe is silent, mkvmerge and ogminfo list the text stream with its
// language, mplayer plays it to the end, mpv shows every cue at its time;
// a split puts each cue in the part where it starts. Text beyond ASCII, in UTF-8 or converted from another
// character set, comes back as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ogm_checks.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using testing_support::run_tool;

const std::string kTool = CONVKIT_TOOL;
const std::string kAvi = std::string(CONVKIT_SAMPLES_DIR) + "film.avi";  // 8 s, a key frame every second
const std::string kOgg = std::string(CONVKIT_SAMPLES_DIR) + "film.ogg";

const std::string kSrt =
    "1\r\n00:00:00,500 --> 00:00:02,000\r\nBonjour à tous\r\n\r\n"
    "2\r\n00:00:02,900 --> 00:00:03,600\r\nDeux lignes\r\nici — ½\r\n\r\n"
    "3\r\n00:00:05,250 --> 00:00:07,999\r\n終わり\r\n";

// The SubRip text ffmpeg makes of the file's first subtitle stream, LF ends.
std::string extracted(const std::string& file, const std::string& scratch) {
    const auto run = run_tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", file, "-map", "0:s:0", scratch});
    if (run.exit_status != 0) return "(ffmpeg failed: " + run.err + ")";
    const auto bytes = testing_support::read_file(scratch);
    std::string text;
    for (const auto byte : bytes)
        if (byte != '\r') text.push_back(static_cast<char>(byte));
    return text;
}

class MuxSubtitles : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"ffmpeg", "ffprobe", "mkvmerge", "ogminfo"})
            if (!testing_support::tool_available(tool)) GTEST_SKIP() << tool << " is not installed";
        testing_support::write_file(srt, kSrt);
    }
    testing_support::TempDir dir;
    std::string srt = dir.file("film.srt"), scratch = dir.file("out.srt");
};

TEST_F(MuxSubtitles, OutsideToolsGiveBackEveryCue) {
    const std::string out = dir.file("subtitled.ogm");
    const auto run = run_tool({kTool, "mux", kAvi, kOgg, out, "--subtitles", srt, "--language", "2=fre",
                               "--title", "2=Français"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(ogm_checks::ffprobe_warnings(out), "");
    EXPECT_EQ(ogm_checks::ffmpeg_decode_errors(out), "");
    EXPECT_EQ(extracted(out, scratch),
              "1\n00:00:00,500 --> 00:00:02,000\nBonjour à tous\n\n"
              "2\n00:00:02,900 --> 00:00:03,600\nDeux lignes\nici — ½\n\n"
              "3\n00:00:05,250 --> 00:00:07,999\n終わり\n\n");
    EXPECT_EQ(ogm_checks::mkvmerge_tracks(out, "subtitles"), 1);
    const std::string json = run_tool({"mkvmerge", "-J", out}).out;
    EXPECT_NE(json.find("\"language\": \"fre\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"track_name\": \"Français\""), std::string::npos) << json;
    EXPECT_NE(ogm_checks::ogminfo(out).find("text/subtitle stream"), std::string::npos);
    if (testing_support::tool_available("mplayer")) {
        const auto play = ogm_checks::mplayer_play(out, dir.path().string());
        EXPECT_TRUE(play.to_the_end) << play.report;
        EXPECT_NE(play.report.find("ID_SUBTITLE_ID=0"), std::string::npos) << play.report;
    }
    if (testing_support::tool_available("mpv")) {
        const auto play = ogm_checks::mpv_play(out, dir.path().string(), true);
        EXPECT_TRUE(play.to_the_end && play.video == 1 && play.audio == 1 && play.subtitles == 1) << play.report;
        EXPECT_EQ(play.cues, (std::vector<std::string>{"0.500 Bonjour à tous", "2.900 Deux lignes|ici — ½",
                                                       "5.250 終わり"}))
            << play.report;
        EXPECT_EQ(play.complaints, "");
    }
}

TEST_F(MuxSubtitles, ASplitPutsEachCueInThePartWhereItStarts) {
    // "auto" takes the .srt of the AVI's name beside it.
    const std::string avi = dir.file("film.avi"), out = dir.file("parts.ogm");
    testing_support::write_file(avi, testing_support::read_file(kAvi));
    const auto run = run_tool({kTool, "mux", avi, kOgg, out, "--subtitles", "auto", "--split-at", "3,5"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    // The parts hold 0-3, 3-5 and 5-8 s: the second cue is cut at 3 s, the second part has none.
    const std::vector<std::string> parts = {
        "1\n00:00:00,500 --> 00:00:02,000\nBonjour à tous\n\n2\n00:00:02,900 --> 00:00:03,000\nDeux lignes\nici — ½\n\n",
        "",
        "1\n00:00:00,250 --> 00:00:02,999\n終わり\n\n"};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string part = dir.file("parts" + std::to_string(i) + ".ogm");
        EXPECT_EQ(ogm_checks::ffprobe_warnings(part), "") << part;
        EXPECT_EQ(ogm_checks::mkvmerge_tracks(part, "subtitles"), 1) << part;
        if (!parts[i].empty()) { EXPECT_EQ(extracted(part, scratch), parts[i]) << part; }
    }
    // mpv shows each part's cues at their times in the part.
    if (testing_support::tool_available("mpv")) {
        const std::vector<std::vector<std::string>> shown = {
            {"0.500 Bonjour à tous", "2.900 Deux lignes|ici — ½"}, {}, {"0.250 終わり"}};
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const auto play = ogm_checks::mpv_play(dir.file("parts" + std::to_string(i) + ".ogm"), dir.path().string(), true);
            EXPECT_TRUE(play.to_the_end && play.subtitles == 1) << play.report;
            EXPECT_EQ(play.cues, shown[i]) << play.report;
            EXPECT_EQ(play.complaints, "") << i;
        }
    }
}

// A character set for each file, in the order of --subtitles, or one for
// all; a file's byte order mark wins over either. ffmpeg gives every
// stream back as it was written.
TEST_F(MuxSubtitles, EachFileIsReadInItsOwnCharacterSet) {
    const std::string cue = "1\n00:00:01,000 --> 00:00:02,000\n";
    const std::string text = "Été — ça";  // in Windows-1252: 0xC9 t 0xE9 0x20 0x97 0x20 0xE7 a
    const std::string cp1252 = dir.file("cp1252.srt"), utf8 = dir.file("utf8.srt"), bom8 = dir.file("bom8.srt"),
                      bom16 = dir.file("bom16.srt");
    testing_support::write_file(cp1252, cue + "\xC9t\xE9 \x97 \xE7" "a\n");
    testing_support::write_file(utf8, cue + text + "\n");
    testing_support::write_file(bom8, "\xEF\xBB\xBF" + cue + text + "\n");
    // UTF-16LE with its mark, as Windows' Notepad saves "Unicode".
    std::string utf16 = "\xFF\xFE";
    for (const char16_t c : u"1\n00:00:01,000 --> 00:00:02,000\nÉté — ça\n") {
        if (c == 0) break;
        utf16.push_back(static_cast<char>(c & 0xFF));
        utf16.push_back(static_cast<char>(c >> 8));
    }
    testing_support::write_file(bom16, utf16);
    const std::string expected = "1\n00:00:01,000 --> 00:00:02,000\n" + text + "\n\n";
    struct Row {
        const char* what;
        std::vector<std::string> options;
        std::size_t tracks;
    };
    const std::vector<Row> rows = {
        {"each its own",
         {"--subtitles", cp1252, "--subtitles", utf8, "--subtitles", bom16, "--subtitle-charset", "CP1252",
          "--subtitle-charset", "UTF-8", "--subtitle-charset", "UTF-8"},
         3},
        {"one for all, the marks winning",
         {"--subtitles", bom8, "--subtitles", cp1252, "--subtitles", bom16, "--subtitle-charset", "CP1252"}, 3},
        {"marks alone", {"--subtitles", bom16, "--subtitles", bom8}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string out = dir.file("charsets.ogm");
        std::vector<std::string> argv = {kTool, "mux", kAvi, kOgg, out};
        argv.insert(argv.end(), row.options.begin(), row.options.end());
        const auto run = run_tool(argv);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(ogm_checks::mkvmerge_tracks(out, "subtitles"), static_cast<int>(row.tracks));
        for (std::size_t i = 0; i < row.tracks; ++i) {
            const auto copy = run_tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", out, "-map",
                                        "0:s:" + std::to_string(i), scratch});
            ASSERT_EQ(copy.exit_status, 0) << copy.err;
            std::string got;
            for (const auto byte : testing_support::read_file(scratch))
                if (byte != '\r') got.push_back(static_cast<char>(byte));
            EXPECT_EQ(got, expected) << "subtitle stream " << i;
        }
    }
    // Charsets for some of the files only: which is whose cannot be told.
    const auto run = run_tool({kTool, "mux", kAvi, kOgg, dir.file("x.ogm"), "--subtitles", cp1252, "--subtitles",
                               utf8, "--subtitles", bom8, "--subtitle-charset", "CP1252", "--subtitle-charset",
                               "UTF-8"});
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_NE(run.err.find("3 --subtitles, 2 --subtitle-charset"), std::string::npos) << run.err;
}

// As other muxers do, a block that is no cue is left out with a warning
// naming its line, and the mux goes on; plain ASCII is never said to be
// in another character set. Nothing is shown after the film's end (8 s):
// cues and chapters that start there or later are left out with a
// warning, and a cue that runs past it is cut there, whole or in the last
// part of a split, as ffmpeg, ffprobe and mkvmerge read the output.
TEST_F(MuxSubtitles, BadCuesAndWhatLiesPastTheEndAreLeftOut) {
    const std::string srt = dir.file("odd.srt"), chapters = dir.file("chapters.txt");
    testing_support::write_file(srt, std::string("1\n00:00:01,000 --> 00:00:02,000\nFirst\n\n"
                                                 "2\n00:00:02,500 -> 00:00:03,000\nBad arrow\n\n"
                                                 "3\n00:00:03,000 --> 00:00:02,000\nBackwards\n\n"
                                                 "4\n00:00:07,500 --> 00:00:09,000\nAcross the end\n\n"
                                                 "5\n00:00:08,000 --> 00:00:09,000\nAt the end\n\n"
                                                 "6\n00:01:00,000 --> 00:01:01,000\nLong after\n"));
    testing_support::write_file(chapters, std::string("CHAPTER01=00:00:00.000\nCHAPTER01NAME=Start\n"
                                                      "CHAPTER02=00:00:05.000\nCHAPTER02NAME=Middle\n"
                                                      "CHAPTER03=00:00:08.000\nCHAPTER03NAME=After\n"
                                                      "CHAPTER04=00:00:30.000\nCHAPTER04NAME=Long after\n"));
    const std::string out = dir.file("odd.ogm");
    auto run = run_tool({kTool, "mux", kAvi, kOgg, out, "--subtitles", srt, "--chapters", chapters});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    for (const std::string& warning :
         {"'" + srt + "': line 6 of the subtitles is no time line", std::string("line 10 of the subtitles ends before it starts"),
          std::string("subtitle track 2: 2 cues start at or after the film's end (8.000 s) and are left out"),
          std::string("2 chapters start at or after the film's end (8.000 s) and are left out")})
        EXPECT_NE(run.err.find(warning), std::string::npos) << warning << "\n" << run.err;
    EXPECT_EQ(run.err.find("character set"), std::string::npos) << run.err;
    EXPECT_EQ(extracted(out, scratch),
              "1\n00:00:01,000 --> 00:00:02,000\nFirst\n\n2\n00:00:07,500 --> 00:00:08,000\nAcross the end\n\n");
    const auto probe = run_tool({"ffprobe", "-v", "error", "-show_entries", "chapter=start_time,end_time", "-of",
                                 "csv=p=0", out});
    EXPECT_EQ(probe.out, "0.000000,5.000000\n5.000000,8.000000\n");
    EXPECT_NE(run_tool({"mkvmerge", "-J", out}).out.find("\"num_entries\": 2"), std::string::npos);
    // The last part of a split ends with the film too.
    run = run_tool({kTool, "mux", kAvi, kOgg, dir.file("odd-parts.ogm"), "--subtitles", srt, "--chapters", chapters,
                    "--split-at", "6"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(extracted(dir.file("odd-parts1.ogm"), scratch), "1\n00:00:01,500 --> 00:00:02,000\nAcross the end\n\n");
    EXPECT_EQ(run_tool({"ffprobe", "-v", "error", "-show_entries", "chapter=start_time", "-of", "csv=p=0",
                        dir.file("odd-parts1.ogm")})
                  .out,
              "0.000000\n");
    // A file of plain ASCII that holds no cue: refused, and not for its character set.
    testing_support::write_file(srt, std::string("1\nhello\n"));
    run = run_tool({kTool, "mux", kAvi, kOgg, out, "--subtitles", srt});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.err.find("line 2 of the subtitles is no time line"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("character set"), std::string::npos) << run.err;
}

// "hh:mm:ss,mmm" (SubRip) or "hh:mm:ss.mmm" (chapters) of `ms`.
std::string clock_text(int ms, char separator) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d%c%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, separator,
                  ms % 1000);
    return text;
}

// A size split counts in each part only what the part holds: the cues that
// start within it and the chapters within it, not the whole film's in
// every part. A split at given times makes parts of some sizes; asked for
// parts a little larger than the largest of them, a size split makes the
// same parts, byte for byte, and ffprobe finds every cue in them.
TEST_F(MuxSubtitles, ASizeSplitCountsWhatEachPartHolds) {
    // 160 cues of 260 bytes and 80 chapters of 100-byte names: most of a part's bytes.
    const std::string many = dir.file("many.srt"), chapters = dir.file("chapters.txt");
    std::string srt, chapter_text;
    for (int i = 0; i < 160; ++i) {
        srt += std::to_string(i + 1) + "\n" + clock_text(i * 50, ',') + " --> " + clock_text(i * 50 + 40, ',') +
               "\ncue " + std::to_string(i) + " " + std::string(250, 'x') + "\n\n";
    }
    for (int i = 0; i < 80; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%02d", i + 1);
        chapter_text += std::string("CHAPTER") + number + "=" + clock_text(i * 100, '.') + "\nCHAPTER" + number +
                        "NAME=" + std::string(100, 'c') + "\n";
    }
    testing_support::write_file(many, srt);
    testing_support::write_file(chapters, chapter_text);
    struct Row {
        const char* name;
        std::vector<std::string> options;
        const char* times;  // the split that the size split must find
        std::size_t cues;   // in all parts
    };
    const std::vector<Row> rows = {
        {"ManyCues", {"--subtitles", many}, "4", 160},
        {"ALongComment", {"--comment", std::string(3000, 'c')}, "4", 0},
        {"CuesAndChapters", {"--subtitles", many, "--chapters", chapters}, "3,6", 160},
        {"NothingMore", {}, "3,6", 0},
    };
    // What the size split's bound may count beyond a part's bytes.
    constexpr std::size_t kSlack = 2560;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> argv = {kTool, "mux", kAvi, kOgg};
        argv.insert(argv.end(), row.options.begin(), row.options.end());
        std::vector<std::string> timed = argv, sized = argv;
        const std::string timed_out = dir.file(std::string(row.name) + "-t.ogm"),
                          sized_out = dir.file(std::string(row.name) + "-s.ogm");
        timed.insert(timed.end(), {timed_out, "--split-at", row.times});
        auto run = run_tool(timed);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        std::vector<testing_support::Bytes> parts;
        std::size_t largest = 0;
        for (int i = 0; testing_support::file_exists(dir.file(std::string(row.name) + "-t" + std::to_string(i) + ".ogm")); ++i) {
            parts.push_back(testing_support::read_file(dir.file(std::string(row.name) + "-t" + std::to_string(i) + ".ogm")));
            largest = std::max(largest, parts.back().size());
        }
        ASSERT_GE(parts.size(), 2u);
        const std::size_t size = largest + kSlack;
        sized.insert(sized.end(), {sized_out, "--split-size", std::to_string(size)});
        run = run_tool(sized);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        std::size_t cues = 0;
        for (std::size_t i = 0; i < parts.size() + 1; ++i) {
            const std::string part = dir.file(std::string(row.name) + "-s" + std::to_string(i) + ".ogm");
            if (i == parts.size()) {
                EXPECT_FALSE(testing_support::file_exists(part)) << "more parts than " << parts.size();
                break;
            }
            const auto bytes = testing_support::read_file(part);
            EXPECT_LE(bytes.size(), size) << part;
            EXPECT_TRUE(bytes == parts[i]) << part << ": " << bytes.size() << " bytes, not " << parts[i].size();
            EXPECT_EQ(ogm_checks::ffprobe_warnings(part), "") << part;
            // Each text stream ends on an empty packet, which ffprobe lists too.
            const auto probe = run_tool({"ffprobe", "-v", "error", "-select_streams", "s", "-show_entries",
                                         "packet=size", "-of", "csv=p=0", part});
            for (std::size_t at = 0; at < probe.out.size(); at = probe.out.find('\n', at) + 1) {
                if (probe.out.compare(at, 2, "0\n") != 0) ++cues;
                if (probe.out.find('\n', at) == std::string::npos) break;
            }
        }
        EXPECT_EQ(cues, row.cues);
    }
}

TEST_F(MuxSubtitles, OtherCharacterSetsAreConvertedOrRefused) {
    // "Été — ça" in Windows-1252, where é is 0xE9 and the dash 0x97.
    const std::string cp1252 = dir.file("cp1252.srt"), out = dir.file("converted.ogm");
    testing_support::write_file(cp1252, std::string("1\n00:00:01,000 --> 00:00:02,000\n\xC9t\xE9 \x97 \xE7" "a\n"));
    auto run = run_tool({kTool, "mux", kAvi, kOgg, out, "--subtitles", cp1252});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.err.find("not UTF-8 text; another character set can be named with --subtitle-charset"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(testing_support::file_exists(out));
    run = run_tool({kTool, "mux", kAvi, kOgg, out, "--subtitles", cp1252, "--subtitle-charset", "CP1252"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(extracted(out, scratch), "1\n00:00:01,000 --> 00:00:02,000\nÉté — ça\n\n");
    run = run_tool({kTool, "mux", kAvi, kOgg, out, "--subtitles", cp1252, "--subtitle-charset", "NO-SUCH-SET"});
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_NE(run.err.find("unknown character set 'NO-SUCH-SET'"), std::string::npos) << run.err;
    // No .srt beside the AVI: a warning, and no subtitles.
    run = run_tool({kTool, "mux", kAvi, kOgg, out, "--subtitles", "auto"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(run.err.find("warning: no subtitle file"), std::string::npos) << run.err;
    EXPECT_EQ(ogm_checks::mkvmerge_tracks(out, "subtitles"), 0);
    // Not a SubRip file at all.
    run = run_tool({kTool, "mux", kAvi, kOgg, dir.file("other.ogm"), "--subtitles", kOgg});
    EXPECT_EQ(run.exit_status, 1);
}

}  // namespace
