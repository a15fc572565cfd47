// The tool's --json output as a script reads it: every command's output on
// each of its outcomes is valid against that command's JSON Schema under
// docs/json/ (checked by python3-jsonschema, which nobody here wrote), and
// holds the values a script expects.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::run_tool;

namespace {

// Runs the converter as a child process and hands what it prints to short Python programs, so the
// JSON is judged by a parser that shares no code with the tool. Tables of cases pair a command
// line with a Python expression that must hold over the parsed output. Successful runs go through
// expect_valid, which adds the schema check. Failing runs have a checker of their own that fixes
// the object's exact keys, and the last test compares plain stderr text without JSON. Each test
// writes into its own temporary folder.
const std::string kTool = CONVKIT_TOOL;
// File names are appended directly, so this path and the schema one must end in a slash.
const std::string kSamples = CONVKIT_SAMPLES_DIR;
const std::string kSchemas = CONVKIT_SCHEMA_DIR;

// Validates the JSON on stdin against the schema file argv[1] (or the part
// of it that "FILE#/POINTER" names), its $refs into the files beside it put
// in place first, then evaluates the Python expression argv[2] over it as
// `d`; prints what failed.
const char* const kChecker = R"(
import json, pathlib, sys
import jsonschema
schema_file, _, schema_part = sys.argv[1].partition('#')
schema_path = pathlib.Path(schema_file)
def resolved(node):
    if isinstance(node, dict):
        if '$ref' in node:
            name, pointer = node['$ref'].split('#')
            target = json.loads((schema_path.parent / name).read_text())
            for part in pointer.strip('/').split('/'):
                target = target[part]
            return resolved(target)
        return {k: resolved(v) for k, v in node.items()}
    if isinstance(node, list):
        return [resolved(v) for v in node]
    return node
schema = json.loads(schema_path.read_text())
jsonschema.Draft202012Validator.check_schema(schema)
schema = resolved(schema)
for part in filter(None, schema_part.split('/')):
    schema = schema[part]
d = json.load(sys.stdin)
errors = [e.message for e in jsonschema.Draft202012Validator(schema).iter_errors(d)]
if errors:
    print('\n'.join(errors))
    sys.exit(1)
if not eval(sys.argv[2]):
    print('not so:', sys.argv[2])
    sys.exit(1)
)";

struct Case {
    std::vector<std::string> args;  // after "convkit --json"; the first word names the schema
    std::string check;              // over d
    // An output on standard output (thrown away here) sends the report to stderr.
    bool report_on_stderr = false;
};

bool have_jsonschema() {
    return testing_support::tool_available("python3") &&
           run_tool({"python3", "-c", "import jsonschema"}).exit_status == 0;
}

// The outcome of `convkit --json ARGS`, valid against `schema` and so as
// `c.check` says; the exit status as `status` says.
void expect_valid(const Case& c, const std::string& schema, int status = 0) {
    std::vector<std::string> argv = {kTool, "--json"};
    if (c.report_on_stderr) argv = {"sh", "-c", "\"$0\" --json \"$@\" 2>&1 >/dev/null", kTool};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto result = run_tool(argv);
    ASSERT_EQ(result.exit_status, status) << c.args[0] << ": " << result.out << result.err;
    if (!c.report_on_stderr) {
        EXPECT_EQ(result.err, "") << c.args[0];
    }
    const auto checked = run_tool({"python3", "-c", kChecker, kSchemas + schema, c.check}, result.out);
    EXPECT_EQ(checked.exit_status, 0) << c.args[0] << ": " << checked.out << checked.err << "\n" << result.out;
}

}  // namespace

TEST(JsonCli, EveryCommandsOutputFollowsItsSchema) {
    if (!have_jsonschema()) GTEST_SKIP() << "python3-jsonschema is not installed";
    testing_support::TempDir dir;
    const std::string avi = kSamples + "testsrc.avi", ac3 = kSamples + "noise-5.1-32k.ac3",
                      ogg = kSamples + "tones.ogg", log = kSamples + "credits.log", film = kSamples + "film.avi",
                      audio = kSamples + "film.ogg";
    const std::vector<Case> cases = {
        {{"version"}, "d['version'] == '0.15'"},
        {{"filesize", avi}, "d['input'].endswith('testsrc.avi') and d['size_bytes'] > 0"},
        {{"info", avi, audio}, "[x['format'] for x in d] == ['avi', 'ogg'] and d[0]['streams'][1]['codec'] == 'mp3'"},
        {{"ac3-info", ac3}, "d['channels'] == 5"},
        {{"ac3-to-wav", ac3, dir.file("out.wav")}, "d['data_size_bytes'] > 0"},
        {{"ogg-cut", ogg, dir.file("a.ogg"), dir.file("b.ogg"), "--at", "44100"},
         "d['cut_time'] == '0:00:01.000' and d['left_out_streams'] == []"},
        {{"ogg-cut", ogg, dir.file("a.ogg"), dir.file("b.ogg"), "--at-time", "2.5"},
         "d['cut_point_samples'] == 110250 and d['cut_seconds'] == 2.5"},
        {{"avi-info", avi}, "d['frame_rate'] == 25 and d['duration_time'] == '0:00:12.040'"},
        {{"keyframe", avi, "5"}, "d['key_frame'] == 101 and d['key_frame_seconds'] == 4.04 and "
                                 "d['true_rate_key_frame'] is None and d['true_rate_target_frame'] is None"},
        {{"keyframe", avi, "5", "--true-rate"}, "d['true_rate_key_frame'] == d['key_frame'] == 101"},
        {{"keyframe", avi, "0"}, "d['key_frame'] == 0 and d['key_frame_time'] == '0:00:00.000'"},
        {{"size-to-frame", avi, "60kB", "32"}, "d['fits'] is False and d['frame'] >= 0 and d['true_rate_fits'] is None"},
        // At 25 fps the rates agree; the audio's 1000 bits a kbit leave room for as many frames or more.
        {{"size-to-frame", avi, "60kB", "32", "--true-rate"},
         "d['true_rate_fits'] is False and d['true_rate_frame'] >= d['frame'] >= 0"},
        {{"size-to-frame", avi, "4.7GB", "128"}, "d['fits'] is True and d['frame'] is None and d['frame_time'] is None"},
        // Below the first frame there is no frame to name either.
        {{"size-to-frame", avi, "100", "32"},
         "d['fits'] is False and d['frame'] is None and d['frame_time'] is None and len(d['warnings']) == 1"},
        // A size read from standard output would be nothing's size.
        {{"ogg-cut", ogg, "-", dir.file("b.ogg"), "--at", "44100"},
         "d['first'] == '-' and d['first_size_bytes'] is None and d['second_size_bytes'] > 0",
         true},
        {{"mux", film, audio, dir.file("film.ogm")},
         "d['split'] is False and d['split_at_seconds'] is None and [o['frame_count'] for o in d['outputs']] == [200] "
         "and d['left_out_streams'] == []"},
        {{"mux", film, audio, dir.file("film.ogm"), "--split-at", "3.5"},
         "d['split'] is True and d['split_at_time'] == '0:00:03.500' and "
         "[o['frame_count'] for o in d['outputs']] == [75, 125]"},
        {{"mux", film, audio, dir.file("film.ogm"), "--split-at-frame", "100"},
         "d['split_at_frame'] == 100 and [o['frame_count'] for o in d['outputs']] == [100, 100]"},
        {{"mux", film, audio, dir.file("film.ogm"), "--parts", "3", "--language", "1=eng"},
         "d['split'] is True and d['split_at_seconds'] is None and d['split_at_frame'] is None and "
         "[o['frame_count'] for o in d['outputs']] == [75, 50, 75]"},
        {{"mux", film, dir.file("film.ogm"), "--audio", ac3, "--audio", audio},
         "d['ogg'] is None and [o['audio_stream_count'] for o in d['outputs']] == [2]"},
        {{"credits", log},
         "d['credits_found'] is True and d['log_format'] == 'statistics' and d['fps'] is None and "
         "d['frame_rate'] is None and "
         "d['credits_start_time'] is None and d['drop_time'] is None and d['drop_frame'] < d['credits_start'] and "
         "d['credits_found_reason'] == 'cannot_tell'"},
        {{"credits", log, "--fps", "25", "--plot", dir.file("plot.svg")},
         "d['credits_start_seconds'] == d['credits_start'] / 25 and d['plot'].endswith('plot.svg') and "
         "d['fps'] == d['frame_rate'] == 25"},
        {{"credits", film},
         "d['source'] == 'film' and d['credits_found'] is False and d['credits_start'] is None and "
         "d['last_frame'] == 199 and d['fps'] == d['frame_rate'] == 25"},
        {{"credits", film, "--log", log, "--plot", dir.file("film.svg")},
         "d['source'] == 'film' and d['log_format'] == 'statistics' and d['zones'] is None and "
         "len(d['warnings']) == 1"},
        {{"codecs"}, "d['graph'] is False and d['count'] == d['compressor_count'] == len(d['compressors'])"},
        {{"codecs", "--graph"}, "d['graph'] is True and d['count'] == d['compressor_count'] == len(d['compressors'])"},
    };
    std::set<std::string> covered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        expect_valid(c, c.args[0] + ".schema.json");
        covered.insert(c.args[0]);
    }
    expect_valid({{"--version"}, "d['version'] == '0.15'"}, "version-option.schema.json");

    // Every command the tool lists has its schema and a case here.
    const auto help = run_tool({kTool, "--help"});
    std::istringstream lines(help.out.substr(help.out.find("commands:\n")));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
        const std::string name = line.substr(2, line.find(' ', 2) - 2);
        EXPECT_TRUE(covered.count(name)) << name << " has no case here";
        EXPECT_TRUE(testing_support::file_exists(kSchemas + name + ".schema.json")) << name << " has no schema";
    }
}

// A failure with --json is one object on stdout, as a loop over files into
// jq needs, valid against the command's schema: the input, the error's
// message, and what the library said. A refused command line of `info`,
// whose result is an array, is an array of that one object.
TEST(JsonCli, FailuresFollowTheSchemas) {
    if (!have_jsonschema()) GTEST_SKIP() << "python3-jsonschema is not installed";
    testing_support::TempDir dir;
    const std::string avi = kSamples + "film.avi", ogg = kSamples + "tones.ogg";
    const std::string failure = "defs.schema.json#/$defs/failure";
    struct Failure {
        Case run;
        std::string schema;  // "" for the command's own
        int status;
    };
    const std::vector<Failure> cases = {
        {{{"filesize", dir.file("absent")},
          "d['input'] == '" + dir.file("absent") + "' and 'cannot open' in d['error']['message']"}, "", 1},
        {{{"ogg-cut", avi, dir.file("a.ogg"), dir.file("b.ogg"), "--at", "100"},
          "d['input'] == '" + avi + "' and d['messages'] == [] and "
          "d['error']['message'].endswith('is not an Ogg Vorbis file')"}, "", 1},
        // The library says it could not write FIRST; the tool says what it holds.
        {{{"ogg-cut", ogg, dir.file("a.ogg"), dir.file("b.ogg"), "--at", "100000000"},
          "'Error writing first output file' in d['messages'] and "
          "d['error']['message'].endswith('at or past the stream\\'s end, so the second half would be empty; "
          "nothing written')"}, "", 1},
        {{{"mux", avi, kSamples + "film.ogg", dir.file("absent/film.ogm")},
          "d['input'] == '" + avi + "' and len(d['messages']) == 1 and 'cannot be written' in d['messages'][0]"},
         "", 1},
        {{{"codecs", "--bogus"}, "d['input'] is None and 'unknown option' in d['error']['message']"}, "", 2},
        {{{"info"}, "len(d) == 1 and d[0]['input'] is None and 'usage' in d[0]['error']['message']"}, "", 2},
        {{{"info", avi, dir.file("absent")},
          "d[0]['format'] == 'avi' and d[0]['messages'] == [] and d[1]['input'] == '" + dir.file("absent") +
              "' and 'cannot open' in d[1]['error']['message']"}, "", 1},
        {{{"no-such-command"}, "d['input'] is None and 'unknown command' in d['error']['message']"}, failure, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run.args[0]);
        expect_valid(c.run, c.schema.empty() ? c.run.args[0] + ".schema.json" : c.schema, c.status);
    }
    // Every command's refusal of its command line.
    for (const char* command : {"version", "filesize", "info", "ac3-info", "ac3-to-wav", "ogg-cut", "avi-info",
                                "keyframe", "size-to-frame", "mux", "credits", "codecs"}) {
        SCOPED_TRACE(command);
        expect_valid({{command, "--no-such-option"}, "'unknown option' in str(d)"},
                     std::string(command) + ".schema.json", 2);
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
    const std::string tool_line =
        "convkit ogg-cut: the cut point 100000000 is at or past the stream's end, so the second half would be empty; "
        "nothing written\n";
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
