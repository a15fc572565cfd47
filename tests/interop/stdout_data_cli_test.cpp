// Outputs on standard output ("-", /dev/stdout, or the file that stdout
// is): stdout then holds the data alone, which readers nobody here wrote
// take, and the report goes to stderr, as lines or as JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::run_tool;

namespace {

const std::string kTool = CONVKIT_TOOL;
const std::string kSamples = CONVKIT_SAMPLES_DIR;

// The words with OUT standing for the output on stdout.
std::vector<std::string> with_output(const std::vector<std::string>& words, const std::string& out) {
    std::vector<std::string> argv = {kTool};
    for (const auto& word : words) argv.push_back(word == "OUT" ? out : word);
    return argv;
}

}  // namespace

TEST(StdoutData, StdoutHoldsTheDataAndStderrTheReport) {
    for (const char* reader : {"ffprobe", "rsvg-convert", "ogginfo", "python3"})
        if (!testing_support::tool_available(reader)) GTEST_SKIP() << reader << " is not installed";
    testing_support::TempDir dir;
    const std::string data = dir.file("data");
    struct Case {
        std::vector<std::string> words;   // OUT: the output on stdout
        std::vector<std::string> reader;  // reads the file "data", exits 0 when it is right
        std::string expected;             // what the reader prints, when it is to be compared
    };
    const std::vector<Case> cases = {
        {{"ac3-to-wav", kSamples + "noise-5.1-32k.ac3", "OUT"},
         {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name:format=format_name", "-of", "csv=p=0", data},
         "ac3\nwav\n"},
        {{"mux", kSamples + "film.avi", kSamples + "film.ogg", "OUT"},
         {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name:format=format_name", "-of", "csv=p=0", data},
         "mpeg4\nvorbis\nogg\n"},
        {{"ogg-cut", kSamples + "tones.ogg", "OUT", dir.file("second.ogg"), "--at", "44100"}, {"ogginfo", data}, ""},
        {{"credits", kSamples + "credits.log", "--plot", "OUT"}, {"rsvg-convert", "-o", dir.file("plot.png"), data}, ""},
    };
    for (const auto& c : cases) {
        for (const std::string out : {"-", "/dev/stdout"}) {
            SCOPED_TRACE(c.words[0] + " " + out);
            for (bool json : {false, true}) {
                std::vector<std::string> argv = with_output(c.words, out);
                if (json) argv.insert(argv.begin() + 1, "--json");
                const auto result = run_tool(argv);
                ASSERT_EQ(result.exit_status, 0) << result.err;
                testing_support::write_file(data, result.out);
                const auto read = run_tool(c.reader);
                EXPECT_EQ(read.exit_status, 0) << read.out << read.err;
                if (!c.expected.empty()) {
                    EXPECT_EQ(read.out, c.expected);
                }
                if (!json) {
                    EXPECT_NE(result.err.find("input: " + c.words[1] + "\n"), std::string::npos) << result.err;
                    continue;
                }
                testing_support::write_file(dir.file("report.json"), result.err);
                const auto parsed = run_tool({"python3", "-c",
                                              "import json, sys; d = json.load(open(sys.argv[1])); "
                                              "sys.exit(0 if d['input'] == sys.argv[2] else 1)",
                                              dir.file("report.json"), c.words[1]});
                EXPECT_EQ(parsed.exit_status, 0) << result.err << parsed.err;
            }
        }
    }
    // Standard output redirected to the output file itself: the report
    // stays out of the file.
    const std::string wav = dir.file("x.wav");
    const auto redirected =
        run_tool({"sh", "-c", "\"$0\" ac3-to-wav \"$1\" \"$2\" > \"$2\"", kTool, kSamples + "noise-5.1-32k.ac3", wav});
    ASSERT_EQ(redirected.exit_status, 0) << redirected.err;
    EXPECT_NE(redirected.err.find("data_size_bytes: "), std::string::npos) << redirected.err;
    const auto probed =
        run_tool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", wav});
    EXPECT_EQ(probed.out, "ac3\n") << probed.err;
}

// "-" for an input is standard input.
TEST(StdoutData, DashIsStandardInputForAnInput) {
    testing_support::TempDir dir;
    const testing_support::Bytes ac3 = testing_support::read_file(kSamples + "noise-5.1-32k.ac3");
    const auto piped = run_tool({kTool, "ac3-info", "-"}, std::string(ac3.begin(), ac3.end()));
    const auto named = run_tool({kTool, "ac3-info", kSamples + "noise-5.1-32k.ac3"});
    ASSERT_EQ(piped.exit_status, 0) << piped.err;
    EXPECT_EQ(piped.out.substr(piped.out.find('\n')), named.out.substr(named.out.find('\n')));
    // Named as the user wrote it.
    EXPECT_EQ(piped.out.rfind("input: -\n", 0), 0u) << piped.out;

    // Of a command of many inputs, any one; never two, which would read
    // standard input twice.
    const testing_support::Bytes ogg = testing_support::read_file(kSamples + "film.ogg");
    const auto info = run_tool({kTool, "info", kSamples + "film.avi", "-"}, std::string(ogg.begin(), ogg.end()));
    ASSERT_EQ(info.exit_status, 0) << info.err;
    EXPECT_NE(info.out.find("input: -\nformat: ogg\n"), std::string::npos) << info.out;
    const auto audio = run_tool({kTool, "mux", kSamples + "film.avi", dir.file("film.ogm"), "--audio", "-"},
                                std::string(ac3.begin(), ac3.end()));
    ASSERT_EQ(audio.exit_status, 0) << audio.err;
    EXPECT_NE(audio.out.find("outputs[0].audio_stream_count: 1\n"), std::string::npos) << audio.out;
    const auto twice = run_tool({kTool, "info", "-", "-"}, std::string(ogg.begin(), ogg.end()));
    EXPECT_EQ(twice.exit_status, 2) << twice.out;
    EXPECT_NE(twice.err.find("only one input can come from standard input"), std::string::npos) << twice.err;
    const auto avi_too = run_tool({kTool, "mux", "-", dir.file("film.ogm"), "--audio", "-"});
    EXPECT_EQ(avi_too.exit_status, 2) << avi_too.out;
    EXPECT_NE(avi_too.err.find("only one input can come from standard input"), std::string::npos) << avi_too.err;
}

// Standard input that no name opens again: a socket, as a Node.js parent
// gives its child's stdio and Python's socketpair makes. Each command reads
// it as it reads the file, and names it "-".
TEST(StdoutData, DashReadsASocket) {
    if (!testing_support::tool_available("python3")) GTEST_SKIP() << "python3 is not installed";
    // argv[1]: the file sent into the socket; the rest: the command line.
    const char* const feeder =
        "import socket, subprocess, sys\n"
        "ours, theirs = socket.socketpair()\n"
        "child = subprocess.Popen(sys.argv[2:], stdin=theirs)\n"
        "theirs.close()\n"
        "ours.sendall(open(sys.argv[1], 'rb').read())\n"
        "ours.shutdown(socket.SHUT_WR)\n"
        "sys.exit(child.wait())\n";
    testing_support::TempDir dir;
    struct Case {
        std::string file;
        std::vector<std::string> words;  // "-" stands for the file
    } cases[] = {
        {kSamples + "noise-5.1-32k.ac3", {"ac3-info", "-"}},
        {kSamples + "film.ogg", {"info", "-"}},
        {kSamples + "film.avi", {"avi-info", "-"}},
        {kSamples + "credits.log", {"credits", "-"}},
        {kSamples + "tones.ogg", {"ogg-cut", "-", dir.file("a.ogg"), dir.file("b.ogg"), "--at", "44100"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> socket_argv = {"python3", "-c", feeder, c.file, kTool}, file_argv = {kTool};
        for (const auto& word : c.words) {
            socket_argv.push_back(word);
            file_argv.push_back(word == "-" ? c.file : word);
        }
        const auto fed = run_tool(socket_argv);
        const auto named = run_tool(file_argv);
        ASSERT_EQ(fed.exit_status, 0) << c.words[0] << ": " << fed.err;
        EXPECT_EQ(fed.out.substr(0, fed.out.find('\n')), "input: -") << fed.out;
        EXPECT_EQ(fed.out.substr(fed.out.find('\n')), named.out.substr(named.out.find('\n'))) << c.words[0];
    }
}

// Standard output takes one output's data at most; nothing is written then.
TEST(StdoutData, OneOutputAtMostOnStandardOutput) {
    testing_support::TempDir dir;
    const std::string ogg = kSamples + "tones.ogg";
    const std::vector<std::vector<std::string>> refused = {
        {"ogg-cut", ogg, "-", "-", "--at", "100"},
        {"ogg-cut", ogg, "-", "/dev/stdout", "--at", "100"},
        {"mux", kSamples + "film.avi", kSamples + "film.ogg", "-", "--split-at", "3"},
    };
    for (const auto& words : refused) {
        std::vector<std::string> argv = {kTool};
        argv.insert(argv.end(), words.begin(), words.end());
        const auto result = run_tool(argv);
        EXPECT_EQ(result.exit_status, 2) << words[0] << ": " << result.err;
        EXPECT_TRUE(result.out.empty()) << words[0];
        EXPECT_NE(result.err.find("standard output"), std::string::npos) << result.err;
    }
}

// A reader that stops early (`| head -c 1`) fails the run like any failed
// write: exit status 1, and the other output's temporary file is gone.
TEST(StdoutData, AReaderThatStopsEarlyFailsTheRunCleanly) {
    testing_support::TempDir dir;
    const std::string in = dir.file("in.ogg"), second = dir.file("second.ogg");
    testing_support::write_file(in, testing_support::encode_vorbis({44100, 2, 0.9f, 44100 * 10, 1, 1}).bytes);
    ASSERT_GT(testing_support::read_file(in).size(), 200000u);  // more than a pipe holds
    // With SIGPIPE at its default, as a shell's pipeline gives it (the test may ignore it).
    const auto result = run_tool({"bash", "-c",
                                  "env --default-signal=PIPE \"$0\" ogg-cut \"$1\" - \"$2\" --at 400000 | "
                                  "head -c 1 >/dev/null; echo ${PIPESTATUS[0]}",
                                  kTool, in, second});
    EXPECT_EQ(result.out, "1\n") << result.err;
    EXPECT_NE(result.err.find("convkit ogg-cut: the cut failed"), std::string::npos) << result.err;
    EXPECT_EQ(testing_support::names_in(dir.path().string()), std::vector<std::string>{"in.ogg"});
}
