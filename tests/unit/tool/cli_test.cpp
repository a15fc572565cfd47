// The tool as a user runs it: exit codes, help, report formats.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <sstream>

#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::run_tool;

// The sanitizer runtimes' own, present only in a sanitizer build.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace {
const std::string kTool = CONVKIT_TOOL_PATH;
}

TEST(Tool, HelpListsCommandsAndSucceeds) {
    auto result = run_tool({kTool, "--help"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_NE(result.out.find("filesize"), std::string::npos);
    result = run_tool({kTool, "filesize", "--help"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_NE(result.out.find("usage: convkit filesize FILE"), std::string::npos);
    // A command without arguments: no blank after its name.
    result = run_tool({kTool, "version", "--help"});
    EXPECT_EQ(result.out.rfind("usage: convkit version\n", 0), 0u) << result.out;
    result = run_tool({kTool, "version", "extra"});
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err,
              "convkit version: wrong number of arguments; usage: convkit version (see convkit version --help)\n");
}

// No option passes silently: each usage error says what was wrong and
// where the help is, and nothing is opened before the whole line is read.
TEST(Tool, OptionsNeverPassSilently) {
    testing_support::TempDir dir;
    const std::string avi = CONVKIT_SAMPLES_DIR "film.avi", ogg = CONVKIT_SAMPLES_DIR "film.ogg",
                      out = dir.file("film.ogm");
    struct Case {
        std::vector<std::string> words;
        std::string message;  // what the line after "convkit COMMAND: " begins with
    } cases[] = {
        {{"filesize", "-z"}, "unknown option '-z'"},
        {{"filesize", "--bogus", "a"}, "unknown option '--bogus'"},
        {{"mux", avi, ogg, out, "--split-at", "2", "--split-at", "6"}, "--split-at is given twice"},
        {{"codecs", "--graph", "--graph"}, "--graph is given twice"},
        {{"version", "-q", "--quiet"}, "--quiet is given twice"},
        {{"mux", avi, ogg, out, "--comment", "--json"}, "--comment needs a value, and '--json' is an option"},
        {{"mux", avi, ogg, out, "--title", "-q"}, "--title needs a value, and '-q' is an option"},
        {{"ogg-cut", dir.file("nofile"), "a", "b", "--at", "abc"}, "not a valid sample count: 'abc'"},
        {{"ogg-cut", dir.file("nofile"), "a", "b", "--at-time", "1e3"}, "not a time: '1e3'"},
        {{"mux", dir.file("nofile"), ogg, out, "--sync", "1=x"}, "not a valid delay in milliseconds: 'x'"},
        {{"credits", dir.file("nofile"), "--fps", "1e-300"}, "not a frame rate: '1e-300'"},
        {{"ac3-to-wav", dir.file("nofile"), dir.file("o.wav"), "--bitrate", "+448", "--channels", "2"},
         "not a valid bit rate: '+448'"},
        // Counted against --subtitles before the chapter file is read.
        {{"mux", avi, ogg, out, "--chapters", dir.file("nofile"), "--subtitles", "a.srt", "--subtitle-charset", "CP1252",
          "--subtitle-charset", "UTF-16"},
         "--subtitle-charset is given once for every subtitle file or once for each"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{kTool};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        const auto result = run_tool(argv);
        const std::string prefix = "convkit " + c.words[0] + ": ";
        EXPECT_EQ(result.exit_status, 2) << testing::PrintToString(c.words) << result.err;
        EXPECT_EQ(result.err.rfind(prefix + c.message, 0), 0u) << result.err;
        EXPECT_NE(result.err.find("(see convkit " + c.words[0] + " --help)\n"), std::string::npos) << result.err;
    }
    EXPECT_EQ(testing_support::names_in(dir.path().string()), std::vector<std::string>{});
    // An option's value that begins like an option is given with "=".
    const auto comment = run_tool({kTool, "--json", "mux", avi, ogg, out, "--comment=--json"});
    EXPECT_EQ(comment.exit_status, 0) << comment.err;
    // Options that do nothing for the run say so.
    const auto most = run_tool({kTool, "mux", avi, ogg, out, "--max-parts", "3"});
    EXPECT_EQ(most.exit_status, 0) << most.err;
    EXPECT_NE(most.err.find("warning: --max-parts changes nothing without a split"), std::string::npos) << most.err;
    const auto parts = run_tool({kTool, "mux", avi, ogg, out, "--parts", "1000"});
    EXPECT_EQ(parts.exit_status, 0) << parts.err;
    EXPECT_NE(parts.err.find("warning: --parts 1000 made 8 parts"), std::string::npos) << parts.err;
    const auto global = run_tool({kTool, "-z", "version"});
    EXPECT_EQ(global.err, "convkit: unknown option '-z' (see convkit --help)\n");
}

// Each command's help ends with examples of it; help that cannot be
// written (stdout on /dev/full) is a failure like any other output.
TEST(Tool, HelpEndsWithExamplesAndMustReachItsReader) {
    const auto overview = run_tool({kTool, "--help"});
    const std::size_t start = overview.out.find("commands:\n") + 10;
    std::istringstream list(overview.out.substr(start, overview.out.find("\n\n", start) - start));
    std::vector<std::string> commands;
    for (std::string name, summary; list >> name && std::getline(list, summary);) commands.push_back(name);
    ASSERT_GE(commands.size(), 10u) << overview.out;
    for (const auto& command : commands) {
        const auto help = run_tool({kTool, command, "--help"});
        EXPECT_EQ(help.exit_status, 0) << command;
        const std::size_t examples = help.out.rfind("\nexample");
        ASSERT_NE(examples, std::string::npos) << help.out;
        EXPECT_NE(help.out.find("\n  convkit ", examples), std::string::npos) << help.out;
        EXPECT_EQ(help.out.back(), '\n') << command;
        for (const std::string& words : {std::string("--help"), command + " --help", command + " -h"}) {
            const auto full = run_tool({"sh", "-c", "\"$0\" " + words + " > /dev/full", kTool});
            EXPECT_EQ(full.exit_status, 1) << words;
            EXPECT_NE(full.err.find("cannot write"), std::string::npos) << words << ": " << full.err;
        }
    }
}

TEST(Tool, ExitCodesSeparateFailureFromBadUsage) {
    testing_support::TempDir dir;
    struct Case {
        std::vector<std::string> words;
        int status;
    } cases[] = {
        {{}, 2},
        {{"no-such-command"}, 2},
        {{"filesize"}, 2},
        {{"filesize", "a", "b"}, 2},
        {{"filesize", "--bogus", "a"}, 2},
        {{"filesize", dir.file("absent")}, 1},
        // A folder opens on POSIX and reads as an empty file: no answer to give.
        {{"avi-info", dir.path().string()}, 1},
        {{"ac3-info", dir.path().string()}, 1},
        {{"credits", dir.path().string()}, 1},
        {{"filesize", dir.path().string()}, 1},
        {{"version"}, 0},
        // After "--" an option's name is a file name: one that is not there.
        {{"filesize", "--", "--json"}, 1},
        {{"filesize", "--", "--help"}, 1},
        // Before the command it ends the tool's own options.
        {{"--", "filesize", "--help"}, 1},
        {{"--", "--json"}, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{kTool};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        const auto result = run_tool(argv);
        EXPECT_EQ(result.exit_status, c.status) << testing::PrintToString(c.words);
        if (c.status != 0) {
            EXPECT_TRUE(result.out.empty());
            EXPECT_FALSE(result.err.empty());
        }
    }
}

TEST(Tool, FilesizeOfAPipeIsRefusedWithoutWaitingForIt) {
    testing_support::TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> words;
        std::optional<std::string> input;
        std::string name;
    } cases[] = {
        {{"filesize", fifo}, std::nullopt, fifo},  // no writer: an open would wait for ever
        {{"filesize", "-"}, std::string(100, 'x'), "-"},
        {{"--json", "filesize", "-"}, std::string(100, 'x'), "-"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{"timeout", "20", kTool};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        const auto result = run_tool(argv, c.input);
        EXPECT_EQ(result.exit_status, 1) << testing::PrintToString(c.words) << result.err;
        const std::string message = "'" + c.name + "' is a pipe, which has no size";
        EXPECT_NE((c.words[0] == "--json" ? result.out : result.err).find(message), std::string::npos)
            << result.out << result.err;
    }
}

// Devices without an end hold no AC-3 stream: the search for one ends.
TEST(Tool, EndlessDevicesHoldNoAc3Stream) {
    testing_support::TempDir dir;
    for (const std::string device : {"/dev/zero", "/dev/urandom"}) {
        for (const bool wrap : {false, true}) {
            std::vector<std::string> argv{"timeout", "60", kTool, wrap ? "ac3-to-wav" : "ac3-info", device};
            if (wrap) argv.push_back(dir.file("out.wav"));
            const auto result = run_tool(argv);
            EXPECT_EQ(result.exit_status, 1) << testing::PrintToString(argv) << result.err;
            EXPECT_NE(result.err.find("no AC-3 stream found in '" + device + "'"), std::string::npos) << result.err;
            EXPECT_FALSE(testing_support::file_exists(dir.file("out.wav")));
        }
    }
}

// An endless pipe that cannot be the command's input is refused from its
// first bytes, before it is copied to $TMPDIR (the copy is how the library
// reads a pipe); a file size limit stops a run that would copy it all.
TEST(Tool, PipesThatCannotBeTheInputAreRefusedBeforeTheyAreCopied) {
    testing_support::TempDir dir, temporary;
    const std::string out = dir.file("out"), ogg = dir.file("in.ogg");
    testing_support::write_file(ogg, std::string("OggS"));
    const std::vector<std::string> commands[] = {
        {"info", "-"},      {"avi-info", "-"},         {"keyframe", "-", "5"}, {"ogg-cut", "-", out, out + "2", "--at", "5"},
        {"ac3-info", "-"},         {"ac3-to-wav", "-", out}, {"mux", "-", ogg, out},
        {"mux", ogg, out, "--audio", "-"},
    };
    for (const char* producer : {"yes", "cat /dev/zero", "cat /dev/urandom"}) {
        for (const auto& words : commands) {
            // Random bytes begin as AC-3 or MP3 now and then (a sync word in
            // the first bytes, or a syncframe's within 4 MiB), as they may.
            const bool syncs_in_random = words[0] == "ac3-info" || words[0] == "ac3-to-wav" ||
                                         words[words.size() - 2] == "--audio";
            if (std::string(producer) == "cat /dev/urandom" && syncs_in_random) continue;
            SCOPED_TRACE(std::string(producer) + " | " + testing::PrintToString(words));
            std::string script = "ulimit -f 20000; " + std::string(producer) + " | TMPDIR=\"$0\" timeout 60 \"$1\"";
            std::vector<std::string> argv{"sh", "-c", "", temporary.path().string(), kTool};
            for (std::size_t i = 0; i < words.size(); ++i) {
                script += " \"$" + std::to_string(i + 2) + "\"";
                argv.push_back(words[i]);
            }
            argv[2] = script;
            const auto result = run_tool(argv);
            EXPECT_EQ(result.exit_status, 1) << result.err;
            EXPECT_NE(result.err.find("'-' is a pipe that does not begin as"), std::string::npos) << result.err;
            EXPECT_TRUE(testing_support::names_in(temporary.path().string()).empty());
            EXPECT_FALSE(testing_support::file_exists(out));
        }
    }
}

// Too few descriptors (`ulimit -n 4`) are named as the cause, before a
// command fails at whichever open comes first; a soft limit is raised.
TEST(Tool, TooFewFileDescriptorsAreNamed) {
    // The sanitizer runtimes need descriptors of their own to start.
    if (__sanitizer_print_stack_trace != nullptr) GTEST_SKIP() << "a sanitizer build";
    testing_support::TempDir dir;
    const std::string file = dir.file("f");
    testing_support::write_file(file, std::string("12345"));
    for (const char* limit : {"ulimit -n 4", "ulimit -Sn 4"}) {
        // Descriptors a test runner leaves open would take the few allowed.
        const auto result = run_tool({"sh", "-c",
                                      "exec 3<&- 4<&- 5<&- 6<&- 7<&- 8<&- 9<&-; " + std::string(limit) +
                                          "; exec \"$0\" filesize \"$1\"",
                                      kTool, file});
        if (std::string(limit) == "ulimit -n 4") {
            EXPECT_EQ(result.exit_status, 1) << result.err;
            EXPECT_NE(result.err.find("may have only 4 files open at once (ulimit -n)"), std::string::npos) << result.err;
        } else {
            EXPECT_EQ(result.exit_status, 0) << result.err;
            EXPECT_EQ(result.out, "input: " + file + "\nsize_bytes: 5\n");
        }
    }
}

TEST(Tool, ReportsAsLinesOrJson) {
    testing_support::TempDir dir;
    const std::string path = dir.file("five \"quoted\".bin");
    testing_support::write_file(path, testing_support::Bytes(5, 0));
    auto lines = run_tool({kTool, "filesize", path});
    EXPECT_EQ(lines.exit_status, 0);
    EXPECT_EQ(lines.out, "input: " + path + "\nsize_bytes: 5\n");
    auto json = run_tool({kTool, "--json", "filesize", path});
    EXPECT_EQ(json.out, "{\"input\": \"" + dir.file("five \\\"quoted\\\".bin") +
                            "\", \"size_bytes\": 5, \"warnings\": [], \"messages\": []}\n");
    EXPECT_EQ(run_tool({kTool, "filesize", path, "--json"}).out, json.out);
    EXPECT_EQ(run_tool({kTool, "filesize", "--json", "--", path}).out, json.out);
    EXPECT_EQ(run_tool({kTool, "--json", "--", "filesize", path}).out, json.out);
    EXPECT_EQ(run_tool({kTool, "--", "filesize", path}).out, lines.out);
}

// A name that is not UTF-8 still gives UTF-8 JSON: each stray byte reads as
// U+FFFD, the well-formed characters around it stay as they are.
TEST(Tool, JsonIsUtf8WhateverTheNames) {
    testing_support::TempDir dir;
    const std::string path = dir.file("bad\xff caf\xc3\xa9 \xe2\x82.bin");
    testing_support::write_file(path, testing_support::Bytes(3, 0));
    const auto json = run_tool({kTool, "--json", "filesize", path});
    ASSERT_EQ(json.exit_status, 0) << json.err;
    EXPECT_EQ(json.out, "{\"input\": \"" + dir.file("bad\xef\xbf\xbd caf\xc3\xa9 \xef\xbf\xbd\xef\xbf\xbd.bin") +
                            "\", \"size_bytes\": 3, \"warnings\": [], \"messages\": []}\n");
    if (!testing_support::tool_available("python3")) return;
    const std::string saved = dir.file("report.json");
    testing_support::write_file(saved, json.out);
    // json.tool reads its file as strict UTF-8.
    const auto parsed = run_tool({"python3", "-m", "json.tool", saved});
    EXPECT_EQ(parsed.exit_status, 0) << parsed.err;
}

TEST(Tool, AResultThatCannotBeWrittenIsAFailure) {
    // /dev/full takes nothing: the answer is lost, so the run did not succeed.
    for (const std::string& words : {"filesize " + kTool, std::string("version"), std::string("--version")}) {
        const auto result = run_tool({"sh", "-c", "\"$0\" " + words + " > /dev/full", kTool});
        EXPECT_EQ(result.exit_status, 1) << words;
        EXPECT_NE(result.err.find("cannot write"), std::string::npos) << words << ": " << result.err;
    }
}

// A failed output says why, as the system told it; a failure of one of
// several inputs is an error line that a quiet run shows too.
TEST(Tool, FailuresSayWhy) {
    testing_support::TempDir dir;
    const std::string samples = CONVKIT_SAMPLES_DIR, folder = dir.path().string();
    const std::string ac3 = samples + "noise-5.1-32k.ac3", ogg = samples + "tones.ogg";
    const std::string big = dir.file("big.bin");  // more than a pipe holds
    testing_support::write_file(big, testing_support::Bytes(1 << 20, 0x0b));
    struct Case {
        std::string command_line;  // for sh, "$0" the tool
        std::string error_line;    // the last line of stderr
    } cases[] = {
        {"\"$0\" ac3-to-wav " + ac3 + " " + folder, "convkit ac3-to-wav: cannot write '" + folder + "': Is a directory"},
        {"\"$0\" ac3-to-wav " + ac3 + " /dev/full",
         "convkit ac3-to-wav: cannot write '/dev/full': No space left on device"},
        {"\"$0\" ac3-to-wav " + big + " - --bitrate 448 --channels 6 | head -c 1 >/dev/null",
         "convkit ac3-to-wav: cannot write '-': Broken pipe"},
        {"\"$0\" ogg-cut " + ogg + " " + folder + " " + dir.file("b.ogg") + " --at 1000",
         "convkit ogg-cut: cannot write '" + folder + "': Is a directory"},
        {"\"$0\" ogg-cut " + ogg + " " + dir.file("a.ogg") + " /dev/full --at 1000",
         "convkit ogg-cut: the cut failed: cannot write '/dev/full': No space left on device"},
        {"\"$0\" credits " + samples + "credits.log --plot /dev/full",
         "convkit credits: cannot write '/dev/full': No space left on device"},
        {"\"$0\" -q info " + dir.file("absent") + " " + ogg,
         "convkit info: cannot open '" + dir.file("absent") + "': No such file or directory"},
    };
    for (const auto& c : cases) {
        const auto result = run_tool({"bash", "-c", "set -o pipefail; " + c.command_line + " >/dev/null", kTool});
        EXPECT_EQ(result.exit_status, 1) << c.command_line << "\n" << result.err;
        EXPECT_NE(result.err.find(c.error_line + "\n"), std::string::npos) << c.command_line << "\n" << result.err;
    }
    EXPECT_EQ(testing_support::names_in(folder), std::vector<std::string>{"big.bin"});
}

namespace {

// Runs argv[3:] with the streams argv[1] names ("out", "err" or "both") on
// a terminal of argv[2] columns, the others on pipes; prints what reached
// the terminal, then exits as the program did.
const char* const kOnATerminal = R"(
import fcntl, os, pty, struct, subprocess, sys, termios
master, slave = pty.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack('HHHH', 24, int(sys.argv[2]), 0, 0))
which = sys.argv[1]
child = subprocess.Popen(sys.argv[3:], stdin=subprocess.DEVNULL,
                         stdout=slave if which in ('out', 'both') else subprocess.DEVNULL,
                         stderr=slave if which in ('err', 'both') else subprocess.DEVNULL)
os.close(slave)
seen = b''
while True:
    try:
        chunk = os.read(master, 65536)
    except OSError:
        break
    if not chunk:
        break
    seen += chunk
sys.stdout.buffer.write(seen)
sys.exit(child.wait())
)";

}  // namespace

// At a terminal: the progress line fits its width (a wider one wraps, and
// every redraw leaves a line behind), the help fits 80 columns, a file's
// bytes are not shown unless forced, and a name's control characters are
// escaped in the lines.
TEST(Tool, AtATerminal) {
    if (!testing_support::tool_available("python3")) GTEST_SKIP() << "python3 is not installed";
    testing_support::TempDir dir;
    const std::string samples = CONVKIT_SAMPLES_DIR;
    for (const char* columns : {"40", "24", "80"}) {
        const auto muxed = run_tool({"python3", "-c", kOnATerminal, "err", columns, kTool, "mux", samples + "film.avi",
                                     samples + "film.ogg", dir.file("film.ogm")});
        ASSERT_EQ(muxed.exit_status, 0) << muxed.err;
        EXPECT_NE(muxed.out.find('%'), std::string::npos) << "no progress shown: " << muxed.out;
        std::istringstream redraws(muxed.out);
        for (std::string redraw; std::getline(redraws, redraw, '\r');)
            EXPECT_LT(redraw.size(), static_cast<std::size_t>(std::stoi(columns))) << columns << ": '" << redraw << "'";
        EXPECT_EQ(muxed.out.find('\n'), std::string::npos) << muxed.out;
    }

    const auto overview = run_tool({kTool, "--help"});
    std::vector<std::string> helps = {overview.out};
    std::istringstream list(overview.out.substr(overview.out.find("commands:\n") + 10));
    for (std::string line; std::getline(list, line) && line.rfind("  ", 0) == 0;)
        helps.push_back(run_tool({kTool, line.substr(2, line.find(' ', 2) - 2), "--help"}).out);
    for (const std::string& help : helps) {
        std::istringstream lines(help);
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    }

    const std::string ac3 = samples + "noise-5.1-32k.ac3";
    const auto refused = run_tool({"python3", "-c", kOnATerminal, "out", "80", kTool, "ac3-to-wav", ac3, "-"});
    EXPECT_EQ(refused.exit_status, 2) << refused.out;
    EXPECT_EQ(refused.out, "");
    for (const char* force : {"--force", "-f"}) {
        const auto forced = run_tool({"python3", "-c", kOnATerminal, "out", "80", kTool, force, "ac3-to-wav", ac3, "-"});
        EXPECT_EQ(forced.exit_status, 0) << force;
        EXPECT_NE(forced.out.find("RIFF"), std::string::npos) << force;
    }
    // A picture is text, which a terminal shows.
    const auto plot = run_tool({"python3", "-c", kOnATerminal, "out", "80", kTool, "credits",
                                samples + "credits.log", "--plot", "-"});
    EXPECT_EQ(plot.exit_status, 0) << plot.out;

    const std::string odd = dir.file("a\nb\x1b[31m.avi");
    testing_support::write_file(odd, testing_support::Bytes(3, 0));
    const auto shown = run_tool({kTool, "filesize", odd});
    EXPECT_EQ(shown.out, "input: " + dir.file("a\\nb\\x1b[31m.avi") + "\nsize_bytes: 3\n");
    // And in the error lines.
    const auto absent = run_tool({kTool, "filesize", odd + "\t"});
    EXPECT_EQ(absent.err.rfind("convkit filesize: cannot open '" + dir.file("a\\nb\\x1b[31m.avi\\t") + "'", 0), 0u)
        << absent.err;
}
