// convkit --version against what other tools say of the same libraries:
// ffprobe of libavcodec, pkg-config of libvorbis, the dynamic linker's
// cache (ldconfig) of the file libogg.so.0 stands for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "convkit/convkit.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using testing_support::run_tool;

const std::string kTool = CONVKIT_TOOL;

// Splits at each newline, so a closing newline adds no empty last line while blank lines inside
// are kept; the line count checked below relies on this.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The text after "name: " on the line that starts so; empty when none does.
std::string value_of(const std::vector<std::string>& lines, const std::string& name) {
    // With 0 as the start, rfind tests just the beginning of the line, and the first line that
    // matches wins.
    for (const auto& line : lines)
        if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
    return "";
}

// Drops every space and newline, inner ones too, which is what turns ffprobe's padded "59. 37.100"
// into "59.37.100".
std::string trimmed(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n') out += c;
    return out;
}

TEST(VersionCli, FirstLineNamesTheLibrarysVersion) {
    const auto result = run_tool({kTool, "--version"});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    const auto lines = lines_of(result.out);
    // An ASSERT, since lines[0] below must not be read from an empty vector.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], std::string("convkit ") + get_version());
    EXPECT_EQ(lines.size(), 5u) << result.out;
    EXPECT_EQ(value_of(lines, "licence"), "MIT");
    EXPECT_EQ(result.err, "");
}

// The ffprobe and pkg-config comparisons are left out where the tool is missing; the ldconfig one
// runs regardless, by its absolute path.
TEST(VersionCli, LibrariesAreTheOnesOtherToolsFind) {
    const auto lines = lines_of(run_tool({kTool, "--version"}).out);
    if (testing_support::tool_available("ffprobe")) {
        // "libavcodec     59. 37.100 / 59. 37.100": built against / running with.
        const auto ffprobe = lines_of(run_tool({"ffprobe", "-version"}).out);
        const std::string running = value_of(lines, "libavcodec");
        bool compared = false;
        for (const auto& line : ffprobe)
            if (line.rfind("libavcodec ", 0) == 0) {
                // Takes the half after the slash, the version ffprobe runs with; the other half is
                // merely what it was built against.
                const std::string version = trimmed(line.substr(line.find('/') + 1));
                EXPECT_EQ(running.substr(0, running.find(' ')), version) << line;
                compared = true;
            }
        // Without this flag the test would pass unnoticed if no ffprobe line began with
        // libavcodec.
        EXPECT_TRUE(compared);
    }
    if (testing_support::tool_available("pkg-config")) {
        const std::string vorbis = trimmed(run_tool({"pkg-config", "--modversion", "vorbis"}).out);
        // The prefix ends in " (" so that the version must match whole: 1.3.7 would otherwise also
        // accept 1.3.70.
        EXPECT_EQ(value_of(lines, "libvorbis").rfind("Xiph.Org libVorbis " + vorbis + " (", 0), 0u)
            << value_of(lines, "libvorbis");
    }
    // "\tlibogg.so.0 (libc6,x86-64) => /lib/x86_64-linux-gnu/libogg.so.0", one line per architecture.
    std::vector<std::string> cached;
    // The " (" in the pattern keeps out names that merely begin with libogg.so.0. canonical()
    // follows links to the real file and throws if the path does not exist.
    for (const auto& line : lines_of(run_tool({"/sbin/ldconfig", "-p"}).out))
        if (line.find("libogg.so.0 (") != std::string::npos)
            cached.push_back("found (" + std::filesystem::canonical(line.substr(line.find("=> ") + 3)).string() + ")");
    EXPECT_NE(std::find(cached.begin(), cached.end(), value_of(lines, "libogg")), cached.end())
        << value_of(lines, "libogg");
}

TEST(VersionCli, JsonIsOneObjectWithTheVersion) {
    if (!testing_support::tool_available("python3")) GTEST_SKIP() << "python3 missing";
    testing_support::TempDir dir;
    // The two options must work in either order.
    for (const std::vector<std::string>& words : {std::vector<std::string>{"--json", "--version"},
                                                  std::vector<std::string>{"--version", "--json"}}) {
        std::vector<std::string> command = {kTool};
        command.insert(command.end(), words.begin(), words.end());
        const auto result = run_tool(command);
        ASSERT_EQ(result.exit_status, 0) << result.err;
        const std::string file = dir.file("version.json");
        testing_support::write_file(file, result.out);
        const auto read = run_tool({"python3", "-c",
                                    "import json, sys; d = json.load(open(sys.argv[1])); "
                                    "print(d['version'], d['licence'], sorted(d))",
                                    file});
        EXPECT_EQ(read.exit_status, 0) << result.out << read.err;
        // sorted(d) lists the keys, so an added, missing or renamed key fails as well as a wrong
        // value; json.load has already refused text after the object.
        EXPECT_EQ(read.out, std::string(get_version()) + " MIT ['libavcodec', 'libogg', 'libvorbis', 'licence', "
                                                         "'messages', 'version', 'warnings']\n");
    }
}

}  // namespace
