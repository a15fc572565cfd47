// The tool's end-credits plot read by programs nobody here wrote: xmllint
// parses it as XML, rsvg-convert renders it as SVG. And where it may not go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <utility>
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

namespace {

// The value axis's tick labels, top to bottom order as drawn, with their heights.
std::vector<std::pair<double, std::string>> value_ticks(const std::string& svg) {
    static const std::regex tick(R"re(<text x="72" y="([0-9.]+)" text-anchor="end">([^<]*)</text>)re");
    std::vector<std::pair<double, std::string>> ticks;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tick); it != std::sregex_iterator(); ++it)
        ticks.push_back({std::stod((*it)[1].str()), (*it)[2].str()});
    return ticks;
}

std::string plot_of(testing_support::TempDir& dir, const testing_support::CreditsFilm& film,
                    const std::vector<std::string>& options = {}) {
    const std::string log = dir.file("film.log"), svg = dir.file("plot.svg");
    testing_support::write_credits_log_file(log, film);
    std::vector<std::string> args = {CONVKIT_TOOL, "credits", log, "--plot", svg};
    args.insert(args.end(), options.begin(), options.end());
    const auto tool = run_tool(args);
    EXPECT_EQ(tool.exit_status, 0) << tool.err;
    const auto text = testing_support::read_file(svg);
    return std::string(text.begin(), text.end());
}

}  // namespace

// HD films' figures run to millions: the tick labels are grouped (0.5M,
// 1.0M) so that they stay clear of the axis title, and a few spikes that
// would flatten the rest give a logarithmic axis (10k, 100k, 1M, 10M).
TEST(CreditsPlot, ValueAxisOfHdFigures) {
    testing_support::TempDir dir;
    std::vector<std::pair<int, std::int32_t>> spiky;
    for (int i = 0; i < 8; ++i) spiky.insert(spiky.end(), {{36, 1200000}, {1, 36000000}});
    spiky.push_back({100, 40000});
    const struct {
        const char* name;
        std::vector<std::pair<int, std::int32_t>> runs;
        std::vector<std::string> labels;
        bool logarithmic;
    } cases[] = {
        {"linear", {{70, 1234567}, {30, 40000}}, {"0", "0.5M", "1.0M", "1.5M"}, false},
        {"spikes", spiky, {"10k", "100k", "1M", "10M", "100M"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string plot = plot_of(dir, {testing_support::block_runs(c.runs)});
        const auto ticks = value_ticks(plot);
        std::vector<std::string> labels;
        for (const auto& [y, label] : ticks) {
            labels.push_back(label);
            // 12-pixel digits end at x 72; the rotated axis title stands at x 12 to 24.
            EXPECT_LE(label.size(), 5u) << label;
        }
        // The film's panel only (a long film's inset repeats them).
        labels.resize(std::min(labels.size(), c.labels.size()));
        EXPECT_EQ(labels, c.labels);
        for (std::size_t i = 1; i < c.labels.size() && i < ticks.size(); ++i)
            EXPECT_GE(std::abs(ticks[i].first - ticks[i - 1].first), 14) << ticks[i].second;
        EXPECT_EQ(plot.find("log scale") != std::string::npos, c.logarithmic);
    }
}

// The legend says what happened: a film too short for the scan, a scan
// without a run, a run; the rule's answer and the tool's verdict.
TEST(CreditsPlot, LegendSaysWhatHappened) {
    testing_support::TempDir dir;
    const struct {
        const char* name;
        testing_support::CreditsFilm film;
        std::vector<const char*> wanted;
    } cases[] = {
        {"fewer blocks than the tail",
         {testing_support::block_runs({{30, 1000}, {10, 100}})},
         {"all 40 blocks, never looked at: the rule needs 61", "no run looked for: fewer blocks than the 60 of the tail",
          "frame 1000, the last frame: no run",
          // the tool's own drop looks at the last blocks too
          "drop: frame 751", "credits found by the drop"}},
        {"no run", {testing_support::block_runs({{40, 100}, {60, 1000}})},
         {"no run of 3 blocks above the threshold", "frame 2500, the last frame: no run",
          "no drop: the end is as busy as the film", "no credits found: nothing at the end is quieter than the film"}},
        {"a run", {testing_support::block_runs({{70, 1000}, {30, 100}})},
         {"completes at block 38", "credits start, 32 blocks after the run: frame 1800", "drop: frame 1751",
          "credits found by the drop; this log cannot tell them from a calm dark scene"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string plot = plot_of(dir, c.film, {"--run-selector", "11"});
        for (const char* wanted : c.wanted) EXPECT_NE(plot.find(wanted), std::string::npos) << wanted;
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
