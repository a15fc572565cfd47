// Tracks' languages and titles, a file's comment and chapters as convkit
// mux writes them, read by ffprobe and mkvmerge: on the whole file, and on
// the parts of a split, whose chapters count from each part's start. Text
// beyond ASCII comes back as it was given. On the sample AVI (ffmpeg's) and
// on one of its shape from GStreamer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "gstreamer_avi.h"
#include "ogm_checks.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using testing_support::run_tool;

const std::string kTool = CONVKIT_TOOL;
const std::string kAvi = std::string(CONVKIT_SAMPLES_DIR) + "film.avi";
const std::string kOgg = std::string(CONVKIT_SAMPLES_DIR) + "film.ogg";

// ffprobe's "section/key=value" lines (flat output) of the file.
std::string probe(const std::string& file) {
    // Flat output puts each value on a line of its own with its full path, such as
    // chapters.chapter.1.start_time="3.500000", so the tests can look for whole lines with a plain
    // find.
    return run_tool({"ffprobe", "-v", "error", "-show_streams", "-show_chapters", "-show_entries",
                     "stream_tags:chapter=start_time,end_time:chapter_tags", "-of", "flat", file})
        .out;
}

// mkvmerge -J's view: the value of `key` in its JSON, as text, at the first
// place after `after` (a crude reader, enough for these few keys).
std::string json_after(const std::string& json, const std::string& after, const std::string& key) {
    const std::size_t from = json.find(after);
    if (from == std::string::npos) return "";
    // The pattern relies on mkvmerge's layout, with exactly one space after the colon.
    const std::size_t at = json.find("\"" + key + "\": ", from);
    if (at == std::string::npos) return "";
    // The 4 stands for the key's two quotes, the colon and the space: for "title": "Le film" the
    // value begins 5 + 4 = 9 characters on, at its opening quote.
    const std::size_t value = at + key.size() + 4;
    // The value ends before the first comma, line end or brace, so text keeps its quotes, a number
    // comes back bare, and text with a comma in it would be cut short there.
    return json.substr(value, json.find_first_of(",\n}", value) - value);
}

// Holds what is needed whichever AVI is used: the check for the tools and the chapter file. The
// refusal test uses it directly, and MuxTagsOnAvi adds the choice of AVI.
class MuxTags : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"ffprobe", "mkvmerge"})
            if (!testing_support::tool_available(tool)) GTEST_SKIP() << tool << " is not installed";
        // Three chapters, at 0, 3.5 and 6 s. The second lies between whole seconds, so that a
        // split at 3 s leaves it half a second into the next part.
        testing_support::write_file(chapters, std::string("CHAPTER01=00:00:00.000\nCHAPTER01NAME=Début\n"
                                                          "CHAPTER02=00:00:03.500\nCHAPTER02NAME=Mitte — ½\n"
                                                          "CHAPTER03=00:00:06.000\nCHAPTER03NAME=終わり\n"));
    }
    testing_support::TempDir dir;
    // Built from dir, which must therefore be declared before it.
    std::string chapters = dir.file("chapters.txt");
};

// The AVI the tags go with: the sample, or GStreamer's of its shape.
class MuxTagsOnAvi : public MuxTags, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        MuxTags::SetUp();
        // A skip in the base's SetUp returns only from that function, so it has to be asked for
        // here before going on. For "sample", avi keeps its initial value, kAvi.
        if (IsSkipped() || std::string(GetParam()) == "sample") return;
        if (!gstreamer_avi::available()) GTEST_SKIP() << "GStreamer's avimux and libavcodec elements are not installed";
        avi = dir.file("gstreamer.avi");
        // An empty text means success; otherwise the text is the reason shown.
        ASSERT_EQ(gstreamer_avi::write_sample_shaped_avi(avi), "");
    }
    std::string avi = kAvi;
};

TEST_P(MuxTagsOnAvi, FfprobeAndMkvmergeSeeEveryTagAndChapter) {
    const std::string out = dir.file("tagged.ogm");
    // Track 0 is the video and track 1 the audio. The titles are given out of order, so each must
    // go by its number and not by its place on the command line.
    const auto run = run_tool({kTool, "mux", avi, kOgg, out, "--language", "0=eng", "--language", "1=fre",
                               "--title", "1=Français", "--title", "0=Le film", "--comment", "un essai",
                               "--chapters", chapters});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(ogm_checks::ffprobe_warnings(out), "");
    const std::string probed = probe(out);
    // The comment is given without a track number and is expected on stream 0. ffprobe counts
    // chapters from 0, so the chapter at 3.5 s is chapter 1.
    for (const char* line :
         {"streams.stream.0.tags.LANGUAGE=\"eng\"", "streams.stream.0.tags.TITLE=\"Le film\"",
          "streams.stream.0.tags.COMMENT=\"un essai\"", "streams.stream.1.tags.LANGUAGE=\"fre\"",
          "streams.stream.1.tags.TITLE=\"Français\"", "chapters.chapter.0.tags.title=\"Début\"",
          "chapters.chapter.1.start_time=\"3.500000\"", "chapters.chapter.1.tags.title=\"Mitte — ½\"",
          "chapters.chapter.2.start_time=\"6.000000\"", "chapters.chapter.2.tags.title=\"終わり\""})
        EXPECT_NE(probed.find(line), std::string::npos) << line << " not in\n" << probed;
    // The input's title is replaced, not kept beside the new one.
    EXPECT_EQ(probed.find("convkit demo film"), std::string::npos) << probed;

    const std::string json = run_tool({"mkvmerge", "-J", out}).out;
    // mkvmerge shows the first track's title as the title of the container, so the search starts
    // at "container"; the audio's title appears as a track_name below.
    EXPECT_EQ(json_after(json, "\"container\"", "title"), "\"Le film\"");
    EXPECT_NE(json.find("\"language\": \"eng\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"language\": \"fre\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"track_name\": \"Français\""), std::string::npos) << json;
    EXPECT_EQ(json_after(json, "\"chapters\"", "num_entries"), "3");
    if (testing_support::tool_available("mpv")) {
        const auto play = ogm_checks::mpv_play(out, dir.path().string());
        EXPECT_TRUE(play.to_the_end && play.video == 1 && play.audio == 1) << play.report;
        EXPECT_EQ(play.complaints, "");
    }
}

TEST_P(MuxTagsOnAvi, EachPartOfASplitHasItsOwnChaptersAndEveryTag) {
    const std::string out = dir.file("parts.ogm");
    const auto run = run_tool(
        {kTool, "mux", avi, kOgg, out, "--split-at", "3,5", "--language", "1=ger", "--chapters", chapters});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    // A part opens with the chapter still running at its start, and later ones lose the part's
    // start time. The part from 3 s begins with the first chapter again and has the second at 3.5
    // - 3 = 0.5 s; the part from 5 s begins with the second and has the third at 6 - 5 = 1 s.
    struct Part {
        const char* name;
        std::vector<std::string> lines;
    };
    // The parts hold 0-3 s, 3-5 s and 5-8 s; chapters at 0, 3.5 and 6 s.
    const std::vector<Part> parts = {
        {"parts0.ogm", {"chapters.chapter.0.tags.title=\"Début\"", "chapters.chapter.0.end_time=\"3.000000\""}},
        {"parts1.ogm",
         {"chapters.chapter.0.tags.title=\"Début\"", "chapters.chapter.1.start_time=\"0.500000\"",
          "chapters.chapter.1.tags.title=\"Mitte — ½\""}},
        {"parts2.ogm",
         {"chapters.chapter.0.tags.title=\"Mitte — ½\"", "chapters.chapter.1.start_time=\"1.000000\"",
          "chapters.chapter.1.tags.title=\"終わり\""}},
    };
    for (const Part& part : parts) {
        const std::string file = dir.file(part.name);
        EXPECT_EQ(ogm_checks::ffprobe_warnings(file), "") << part.name;
        const std::string probed = probe(file);
        // The language must be on the audio of every part, not just the first.
        EXPECT_NE(probed.find("streams.stream.1.tags.LANGUAGE=\"ger\""), std::string::npos) << probed;
        // The input's own comments stay beside the new ones.
        EXPECT_NE(probed.find("streams.stream.1.tags.title=\"convkit demo film\""), std::string::npos) << probed;
        for (const std::string& line : part.lines)
            EXPECT_NE(probed.find(line), std::string::npos) << part.name << ": " << line << " not in\n" << probed;
    }
}

// The parameter doubles as the test's name, so it may hold only characters gtest accepts there.
INSTANTIATE_TEST_SUITE_P(Avis, MuxTagsOnAvi, ::testing::Values("sample", "gstreamer"),
                         [](const auto& info) { return std::string(info.param); });

// Status 2 goes with options that are wrong in themselves, status 1 with those that fail only
// against the inputs: a track the mux does not have, or a chapter file that is missing or
// malformed.
TEST_F(MuxTags, TagsItCannotWriteAreRefused) {
    const std::string out = dir.file("refused.ogm"), bad = dir.file("bad.txt");
    // A chapter line whose time lacks the full hours, minutes and seconds form; the message must
    // name its line.
    testing_support::write_file(bad, std::string("CHAPTER01=1:00\n"));
    struct Case {
        std::vector<std::string> options;
        int status;
        std::string message;
    };
    // Every row has an option and its value, as options[1] labels a failure below. With one video
    // and one audio track, 2 is the first number without a track, and the byte 0xFF occurs nowhere
    // in valid UTF-8.
    for (const Case& c : std::vector<Case>{
             {{"--language", "2=eng"}, 1, "there is no track 2"},
             {{"--language", "1"}, 2, "takes N=TEXT"},
             {{"--language", "1=en glish"}, 2, "no language code"},
             {{"--title", "x=Film"}, 2, "not a valid track number"},
             {{"--title", "1=\xFF"}, 2, "not UTF-8"},
             {{"--chapters", bad}, 1, "line 1 of the chapter file has no time"},
             {{"--chapters", dir.file("missing.txt")}, 1, "missing.txt"},
         }) {
        std::vector<std::string> argv = {kTool, "mux", kAvi, kOgg, out};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        const auto run = run_tool(argv);
        EXPECT_EQ(run.exit_status, c.status) << c.options[1];
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The rows share one output name, which works because none may leave a file; one left
        // behind would make the rows after it fail as well.
        EXPECT_FALSE(testing_support::file_exists(out));
    }
}

}  // namespace
