// Every example that a command's --help ends with (the manual page's
// EXAMPLES are the same lines, from the same table) runs as it stands, in a
// folder whose files carry the names the examples use, with the readers
// they pipe into: ffmpeg, jq, rsvg-convert.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::run_tool;

namespace {

const std::string kTool = CONVKIT_TOOL;
const std::string kSamples = CONVKIT_SAMPLES_DIR;

// A WAVE file of one second of 16-bit stereo silence.
testing_support::Bytes silent_wave() {
    const std::uint32_t data = 44100 * 4;
    testing_support::Bytes file;
    const auto text = [&](const char* t) { file.insert(file.end(), t, t + 4); };
    const auto le = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) file.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    text("RIFF"), le(36 + data, 4), text("WAVE"), text("fmt "), le(16, 4), le(1, 2), le(2, 2), le(44100, 4),
        le(44100 * 4, 4), le(4, 2), le(16, 2), text("data"), le(data, 4);
    file.resize(file.size() + data, 0);
    return file;
}

// The examples of `command`'s help: the indented lines after "example(s):"
// that are no description (those are indented further).
std::vector<std::string> examples_of(const std::string& command) {
    const auto help = run_tool({kTool, command, "--help"});
    std::istringstream lines(help.out.substr(help.out.rfind("\nexample") + 1));
    std::vector<std::string> examples;
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line))
        if (line.rfind("  ", 0) == 0 && line[2] != ' ') examples.push_back(line.substr(2));
    return examples;
}

std::vector<std::string> commands() {
    const auto overview = run_tool({kTool, "--help"});
    std::istringstream lines(overview.out.substr(overview.out.find("commands:\n") + 10));
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line) && line.rfind("  ", 0) == 0;)
        names.push_back(line.substr(2, line.find(' ', 2) - 2));
    return names;
}

}  // namespace

TEST(Examples, EveryExampleOfTheHelpRuns) {
    for (const char* reader : {"ffmpeg", "jq", "rsvg-convert"})
        if (!testing_support::tool_available(reader)) GTEST_SKIP() << reader << " is not installed";
    testing_support::TempDir dir;
    namespace fs = std::filesystem;
    // The names the examples use, each a file of its kind.
    const std::pair<const char*, std::string> samples[] = {
        {"film.avi", "film.avi"}, {"film.ogg", "film.ogg"}, {"divx2pass.log", "credits.log"},
    };
    for (const auto& [name, sample] : samples) fs::copy_file(kSamples + sample, dir.file(name));
    testing_support::write_file(dir.file("film.srt"), "1\n00:00:01,000 --> 00:00:02,500\nHello.\n");
    testing_support::write_file(dir.file("c.wav"), silent_wave());
    // A film's AC-3 track of a minute, more than a pipe holds, so that a
    // reader that stops early is seen to.
    ASSERT_EQ(run_tool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "anullsrc=r=48000:cl=5.1", "-t", "60", "-c:a",
                        "ac3", "-b:a", "448k", dir.file("film.ac3")})
                  .exit_status,
              0);
    // A concert long enough for a cut at 45:10.25: 46 minutes of silence.
    ASSERT_EQ(run_tool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "2760", "-c:a",
                        "libvorbis", "-q:a", "0", dir.file("concert.ogg")})
                  .exit_status,
              0);
    ASSERT_EQ(run_tool({kTool, "mux", dir.file("film.avi"), dir.file("film.ogg"), dir.file("film.ogm")}).exit_status, 0);

    const std::string path = fs::path(kTool).parent_path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    std::size_t ran = 0;
    for (const std::string& command : commands()) {
        const std::vector<std::string> examples = examples_of(command);
        EXPECT_FALSE(examples.empty()) << command;
        for (const std::string& example : examples) {
            // In a pipeline every part must succeed: a reader that stops
            // early fails the tool's write as much as a failed reader fails.
            const auto result = run_tool({"bash", "-c", "set -o pipefail; cd \"$0\" && PATH=\"$1\" && " + example,
                                          dir.path().string(), path});
            EXPECT_EQ(result.exit_status, 0) << example << "\n" << result.out << result.err;
            ++ran;
        }
    }
    EXPECT_GE(ran, 20u);
}
