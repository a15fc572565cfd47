// The tool's end-credits plot read by programs nobody here wrote: xmllint
// parses it as XML, rsvg-convert renders it as SVG. And where it may not go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/credits_fixtures.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::run_tool;
using testing_support::tool_available;

TEST(CreditsPlot, ReadByXmllintAndRsvg) {
    if (!tool_available("xmllint") || !tool_available("rsvg-convert"))
        GTEST_SKIP() << "xmllint or rsvg-convert missing";
    testing_support::TempDir dir;
    struct Case {
        const char* name;
        testing_support::CreditsFilm film;
        const char* answer;  // the tool's credits_start line
        bool inset;          // a long film's end is drawn again, magnified
    } cases[] = {
        {"credits found", {testing_support::block_runs({{70, 1000}, {30, 100}}), 10, 100}, "credits_start: 1800",
         false},
        {"no scan", {testing_support::block_runs({{40, 1000}}), 3, 100}, "credits_start: 1003", false},
        // (4999 + 32) x 25: the last film block is 4999.
        {"a long film", {testing_support::block_runs({{5000, 700}, {400, 90}})}, "credits_start: 125775", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A name with characters that XML must escape, and a byte that is no UTF-8.
        const std::string log = dir.file("a <film> & \"co\" \xff.log");
        const std::string svg = dir.file("plot.svg");
        testing_support::write_credits_log_file(log, c.film);
        const auto tool =
            run_tool({CONVKIT_TOOL, "credits", log, "--run-selector", "11", "--fps", "25", "--plot", svg});
        ASSERT_EQ(tool.exit_status, 0) << tool.err;
        EXPECT_NE(tool.out.find(c.answer), std::string::npos) << tool.out;
        const auto xml = run_tool({"xmllint", "--noout", svg});
        EXPECT_EQ(xml.exit_status, 0) << xml.err;
        const std::string png = dir.file("plot.png");
        const auto rendered = run_tool({"rsvg-convert", "-o", png, svg});
        EXPECT_EQ(rendered.exit_status, 0) << rendered.err;
        EXPECT_TRUE(testing_support::file_exists(png));

        // What a reader needs without hovering: a time axis with round
        // ticks, a y-axis label, a legend naming every mark.
        const auto text = testing_support::read_file(svg);
        const std::string plot(text.begin(), text.end());
        for (const char* wanted : {"time (h:mm:ss)", ">0:00:00<", "block value (mean over 25 frames)",
                                   "block values: the figure per frame", "blocks the backward scan looks at",
                                   "never looked at", "credits start"})
            EXPECT_NE(plot.find(wanted), std::string::npos) << wanted;
        EXPECT_EQ(plot.find("id=\"inset\"") != std::string::npos, c.inset);
    }
}

// A plot that cannot be written whole leaves the picture it would replace
// as it was: here the file size limit stops the write (SIGXFSZ ignored, so
// the write fails instead of killing the tool).
TEST(CreditsPlot, FailedWriteKeepsTheOldPicture) {
    testing_support::TempDir dir;
    const std::string log = dir.file("film.log"), plot = dir.file("film.svg");
    testing_support::write_credits_log_file(log, {testing_support::block_runs({{70, 1000}, {30, 100}}), 10, 100});
    testing_support::write_file(plot, "an older picture");
    const auto tool = run_tool({"sh", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" credits \"$1\" --plot \"$2\"",
                                CONVKIT_TOOL, log, plot});
    EXPECT_EQ(tool.exit_status, 1) << tool.out << tool.err;
    EXPECT_NE(tool.err.find("cannot write '" + plot + "'"), std::string::npos) << tool.err;
    const auto old = testing_support::read_file(plot);
    EXPECT_EQ(std::string(old.begin(), old.end()), "an older picture");
    EXPECT_EQ(testing_support::names_in(dir.path().string()), (std::vector<std::string>{"film.log", "film.svg"}));
}

// The plot never replaces the log it is drawn from.
TEST(CreditsPlot, NotOverTheLog) {
    testing_support::TempDir dir;
    const std::string log = dir.file("film.log");
    testing_support::write_credits_log_file(log, {testing_support::block_runs({{70, 1000}, {30, 100}}), 10, 100});
    const auto before = testing_support::read_file(log);
    for (const std::string& plot : {log, dir.file("./film.log")}) {
        const auto tool = run_tool({CONVKIT_TOOL, "credits", log, "--plot", plot});
        EXPECT_EQ(tool.exit_status, 1) << tool.out;
        EXPECT_NE(tool.err.find("is the log itself"), std::string::npos) << tool.err;
        EXPECT_TRUE(testing_support::read_file(log) == before);
    }
}
