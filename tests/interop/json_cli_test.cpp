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
