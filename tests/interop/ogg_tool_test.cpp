// convkit ogg-cut as a user runs it: times become sample positions at the
// stream's own rate, rounded to the nearest sample; oggdec confirms where
// the cut fell.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using testing_support::run_tool;

std::size_t decoded_frames(const std::string& ogg, const std::string& raw, int channels) {
    const auto result = run_tool({"oggdec", "-Q", "-R", "-o", raw, ogg});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return testing_support::read_file(raw).size() / (2 * static_cast<std::size_t>(channels));
}

TEST(OggCutTool, TimesAndSamplePositions) {
    if (!testing_support::tool_available("oggdec")) GTEST_SKIP() << "oggdec is not installed";
    testing_support::TempDir dir;
    const std::string cd = dir.file("cd.ogg"), dat = dir.file("dat.ogg");
    testing_support::write_file(cd, testing_support::encode_vorbis({44100, 2, 0.3f, 88200, 1, 1}).bytes);
    testing_support::write_file(dat, testing_support::encode_vorbis({48000, 1, 0.3f, 96000, 2, 2}).bytes);
    struct Case {
        const char* input_name;
        const std::string& input;
        int channels;
        const char* option;
        const char* value;
        std::size_t cut_point;
    };
    const Case cases[] = {
        {"44.1 kHz", cd, 2, "--at-time", "0.35", 15435},  // 15434.999… rounds up
        {"44.1 kHz", cd, 2, "--at-time", "0:00:01.000", 44100},
        {"48 kHz", dat, 1, "--at-time", "1.25", 60000},
        {"48 kHz", dat, 1, "--at-time", "0:01.0000104", 48000},  // 48000.4992 rounds down
        {"48 kHz", dat, 1, "--at", "12345", 12345},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input_name) + " " + c.option + " " + c.value);
        const std::string a = dir.file("a.ogg"), b = dir.file("b.ogg");
        const auto result = run_tool({CONVKIT_TOOL, "ogg-cut", c.input, a, b, c.option, c.value});
        ASSERT_EQ(result.exit_status, 0) << result.err;
        EXPECT_NE(result.out.find("cut_point: " + std::to_string(c.cut_point) + "\n"), std::string::npos) << result.out;
        EXPECT_EQ(result.err.find("cutting"), std::string::npos) << "no progress line when stderr is no terminal";
        EXPECT_EQ(decoded_frames(a, dir.file("a.raw"), c.channels), c.cut_point);
    }
}

TEST(OggCutTool, BadUsageAndFailedCuts) {
    testing_support::TempDir dir;
    const std::string in = dir.file("in.ogg"), a = dir.file("a.ogg"), b = dir.file("b.ogg");
    testing_support::write_file(in, testing_support::encode_vorbis({44100, 2, 0.3f, 44100, 1, 1}).bytes);
    struct Case {
        std::vector<std::string> args;
        int exit_status;
        const char* err_holds;
    };
    const Case cases[] = {
        {{"ogg-cut", in, a, b}, 2, "either --at or --at-time"},
        {{"ogg-cut", in, a, b, "--at", "10", "--at-time", "1"}, 2, "either --at or --at-time"},
        {{"ogg-cut", in, a, b, "--at", "0"}, 2, "sample count"},
        {{"ogg-cut", in, a, b, "--at-time", "1:99"}, 2, "not a time"},
        {{"ogg-cut", in, a, b, "--at-time", "9"}, 1, "Cutpoint not within stream. Second file will be empty\n"},
        {{"ogg-cut", in, in, b, "--at", "1000"}, 1, "Output file is the input file\n"},
        {{"ogg-cut", dir.file("absent.ogg"), a, b, "--at-time", "1"}, 1, "cannot open"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {CONVKIT_TOOL};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto result = run_tool(argv);
        SCOPED_TRACE(argv.back());
        EXPECT_EQ(result.exit_status, c.exit_status) << result.err;
        EXPECT_NE(result.err.find(c.err_holds), std::string::npos) << result.err;
    }
}

}  // namespace
