// The tool's credits command, run as a user runs it, on logs and on files
// that are no log at all.
#include <gtest/gtest.h>

#include <string>

#include "support/credits_fixtures.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::run_tool;

// The library answers frame 0 for a file without a frame line; the tool
// says there was nothing to answer for.
TEST(CreditsCli, FileWithoutFrameLinesFails) {
    testing_support::TempDir dir;
    testing_support::Bytes binary(4096);
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<std::uint8_t>(i * 151 + 7);
    const struct {
        std::string name;
        testing_support::Bytes bytes;
    } files[] = {
        {"empty.log", {}},
        {"binary.log", binary},
        {"header-only.log", [] {
             const std::string header = testing_support::credits_header();
             return testing_support::Bytes(header.begin(), header.end());
         }()},
    };
    for (const auto& f : files) {
        const std::string path = dir.file(f.name);
        testing_support::write_file(path, f.bytes);
        const auto r = run_tool({CONVKIT_TOOL, "credits", path});
        EXPECT_EQ(r.exit_status, 1) << f.name << ": " << r.out;
        EXPECT_EQ(r.err, "convkit credits: no frame lines in '" + path + "'\n");
    }
    // A film is read for its pictures: the sample has no credits.
    const auto film = run_tool({CONVKIT_TOOL, "credits", CONVKIT_AVI_SAMPLE});
    EXPECT_EQ(film.exit_status, 0) << film.err;
    EXPECT_NE(film.out.find("source: film\n"), std::string::npos) << film.out;
    EXPECT_NE(film.out.find("credits_found: no\n"), std::string::npos) << film.out;
    // A log whose last line is still being written answers from the lines before it.
    const std::string growing = dir.file("growing.log");
    const std::string log =
        testing_support::credits_log({testing_support::block_runs({{70, 1000}, {30, 100}}), 10, 100});
    testing_support::write_file(growing, log.substr(0, log.size() - 40));
    const auto r = run_tool({CONVKIT_TOOL, "credits", growing, "--run-selector", "11"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("last_frame: 2509\ncredits_start: 1800\n"), std::string::npos) << r.out;
}
