// The tool's --json output as a script reads it, through Python's JSON
// parser: every command names its input under "input", yes/no answers are
// booleans, counts and sizes are numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::run_tool;

namespace {

const std::string kTool = CONVKIT_TOOL;
const std::string kSamples = CONVKIT_SAMPLES_DIR;

// Checks the JSON object on stdin with a Python expression over `d` and the
// input's name; prints what it found when the expression is false.
const char* const kChecker =
    "import json, sys\n"
    "d = json.load(sys.stdin)\n"
    "ok = d.get('input') == sys.argv[2] and eval(sys.argv[1])\n"
    "print(d)\n"
    "sys.exit(0 if ok else 1)\n";

}  // namespace

TEST(JsonCli, ScriptsReadEveryCommandAlike) {
    testing_support::TempDir dir;
    const std::string avi = kSamples + "testsrc.avi", ac3 = kSamples + "noise-5.1-32k.ac3",
                      ogg = kSamples + "tones.ogg", log = kSamples + "credits.log";
    struct Case {
        std::vector<std::string> args;  // after "convkit --json"; the second word is the input
        std::string check;              // over d
    };
    const std::vector<Case> cases = {
        {{"filesize", avi}, "type(d['size']) is int and d['size'] > 0"},
        {{"ac3-info", ac3}, "d['channels'] == 5 and type(d['bitrate_kbps']) is int"},
        {{"ac3-to-wav", ac3, dir.file("out.wav")}, "type(d['data_size']) is int"},
        {{"ogg-cut", ogg, dir.file("a.ogg"), dir.file("b.ogg"), "--at", "44100"},
         "type(d['cut_point']) is int and type(d['first_size']) is int"},
        {{"avi-info", avi}, "type(d['frame_rate']) is float and type(d['frame_count']) is int"},
        {{"keyframe", avi, "5"}, "type(d['key_frame']) is int"},
        {{"size-to-frame", avi, "60kB", "32"}, "d['fits'] is False and type(d['frame']) is int"},
        {{"size-to-frame", avi, "4.7GB", "128"}, "d['fits'] is True"},
        {{"credits", log}, "d['credits_found'] is True and type(d['credits_start']) is int"},
        {{"mux", kSamples + "film.avi", kSamples + "film.ogg", dir.file("film.ogm")},
         "d['split'] is False and d['output_frames'] == 200 and d['output_audio_streams'] == 1"},
        {{"mux", kSamples + "film.avi", kSamples + "film.ogg", dir.file("film.ogm"), "--split-at", "3.5"},
         "d['split'] is True and d['first_frames'] == 75 and type(d['second_duration']) is float"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {kTool, "--json"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto result = run_tool(argv);
        ASSERT_EQ(result.exit_status, 0) << c.args[0] << ": " << result.err;
        const auto parsed = run_tool({"python3", "-c", kChecker, c.check, c.args[1]}, result.out);
        EXPECT_EQ(parsed.exit_status, 0) << c.args[0] << ": " << result.out << parsed.out << parsed.err;
    }
}

// A failure with --json is one object on stdout, as a loop over files into
// jq needs: the input, the error's message, and what the library said.
TEST(JsonCli, FailuresAreOneObjectOnStdout) {
    testing_support::TempDir dir;
    const std::string avi = kSamples + "film.avi", ogg = kSamples + "tones.ogg";
    const char* const failure_checker =
        "import json, sys\n"
        "d = json.load(sys.stdin)\n"
        "ok = sorted(d) == ['error', 'input', 'messages', 'warnings'] and list(d['error']) == ['message']\n"
        "ok = ok and d['input'] == (sys.argv[2] or None) and eval(sys.argv[1])\n"
        "print(d)\n"
        "sys.exit(0 if ok else 1)\n";
    struct Case {
        std::vector<std::string> args;  // after "convkit --json"
        std::string input;              // the input named, "" for null
        std::string check;              // over d
    };
    const std::vector<Case> cases = {
        {{"filesize", dir.file("absent")}, dir.file("absent"), "'cannot open' in d['error']['message']"},
        {{"ogg-cut", avi, dir.file("a.ogg"), dir.file("b.ogg"), "--at", "100"},
         avi,
         "d['messages'] == ['Input not ogg.', 'Error reading headers']"},
        // The library says it could not write FIRST; the tool says what it holds.
        {{"ogg-cut", ogg, dir.file("a.ogg"), dir.file("b.ogg"), "--at", "100000000"},
         ogg,
         "'Error writing first output file' in d['messages'] and "
         "'was written and holds the whole stream' in d['error']['message']"},
        {{"mux", avi, kSamples + "film.ogg", dir.file("absent/film.ogm")},
         avi,
         "len(d['messages']) == 1 and 'cannot be written' in d['messages'][0]"},
        {{"codecs", "--bogus"}, "", "'unknown option' in d['error']['message']"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {kTool, "--json"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto result = run_tool(argv);
        EXPECT_NE(result.exit_status, 0) << c.args[0];
        EXPECT_EQ(result.err, "") << c.args[0];
        const auto parsed = run_tool({"python3", "-c", failure_checker, c.check, c.input}, result.out);
        EXPECT_EQ(parsed.exit_status, 0) << c.args[0] << ": " << result.out << parsed.out << parsed.err;
    }
}

// As lines, the library's messages are shown as the library's, before the
// tool's own line; --quiet leaves only the tool's line.
TEST(JsonCli, LibraryMessagesAsLinesAndQuiet) {
    testing_support::TempDir dir;
    const std::vector<std::string> words = {"ogg-cut", kSamples + "tones.ogg", dir.file("a.ogg"), dir.file("b.ogg"),
                                            "--at", "100000000"};
    std::vector<std::string> argv = {kTool};
    argv.insert(argv.end(), words.begin(), words.end());
    const auto shown = run_tool(argv);
    EXPECT_EQ(shown.exit_status, 1);
    const std::string tool_line = "convkit ogg-cut: the cut point 100000000 is at or past the stream's end: '" +
                                  dir.file("a.ogg") + "' was written and holds the whole stream, '" +
                                  dir.file("b.ogg") + "' its headers only\n";
    EXPECT_EQ(shown.err,
              "convkit: library: Found EOS before cut point.\n"
              "convkit: library: Cutpoint not within stream. Second file will be empty\n"
              "convkit: library: Error writing first output file\n" +
                  tool_line);
    for (const char* quiet : {"-q", "--quiet"}) {
        argv.insert(argv.begin() + 1, quiet);
        const auto silenced = run_tool(argv);
        argv.erase(argv.begin() + 1);
        EXPECT_EQ(silenced.exit_status, 1);
        EXPECT_EQ(silenced.err, tool_line) << quiet;
    }
}
