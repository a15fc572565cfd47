// The convkit tool's AVI commands, run as a user runs them, on the bundled
// ffmpeg-made sample: their answers are the library's, their exit statuses
// say what went wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convkit/convkit.h"
#include "support/files.h"
#include "support/run_tool.h"

using testing_support::CName;
using testing_support::run_tool;

namespace {

const std::string kTool = CONVKIT_TOOL;
const std::string kSample = CONVKIT_AVI_SAMPLE;

std::string line_of(const std::string& key, long value) { return key + ": " + std::to_string(value) + "\n"; }

}  // namespace

TEST(AviCli, AnswersAreTheLibrarys) {
    double rate = 0;
    long count = 0, duration = 0;
    get_avi_info(CName(kSample), &rate, &count, &duration);
    ASSERT_GT(count, 0);
    const auto info = run_tool({kTool, "avi-info", kSample});
    EXPECT_EQ(info.exit_status, 0) << info.err;
    EXPECT_NE(info.out.find(line_of("frame_count", count)), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(line_of("duration", duration)), std::string::npos) << info.out;

    long key_frame = -99;
    get_nearest_keyframe(CName(kSample), 5, &key_frame, &rate);
    const auto nearest = run_tool({kTool, "keyframe", kSample, "0:05"});
    EXPECT_EQ(nearest.exit_status, 0) << nearest.err;
    EXPECT_NE(nearest.out.find(line_of("key_frame", key_frame)), std::string::npos) << nearest.out;

    long frame = -99;
    filesize2frame(CName(kSample), 60000, 32, &frame);
    ASSERT_GE(frame, 0);
    const auto budget = run_tool({kTool, "--json", "size-to-frame", kSample, "60kB", "32"});
    EXPECT_EQ(budget.exit_status, 0) << budget.err;
    EXPECT_NE(budget.out.find("\"frame\": " + std::to_string(frame)), std::string::npos) << budget.out;

    // Sizes past 2 GiB are the POSIX library's to take: the sample fits.
    const auto large = run_tool({kTool, "size-to-frame", kSample, "4.7GB", "128"});
    EXPECT_EQ(large.exit_status, 0) << large.err;
    EXPECT_NE(large.out.find("size_limit: 4700000000\n"), std::string::npos) << large.out;
    EXPECT_NE(large.out.find("fits: yes\n"), std::string::npos) << large.out;
}

TEST(AviCli, ExitStatuses) {
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"avi-info", kSample + ".absent"}, 1},
        {{"keyframe", kSample + ".absent", "5"}, 1},
        {{"size-to-frame", kSample + ".absent", "700MiB", "128"}, 1},
        {{"keyframe", kSample, "1.5"}, 2},        // whole seconds only
        {{"keyframe", kSample, "soon"}, 2},
        {{"size-to-frame", kSample, "lots", "128"}, 2},
        {{"size-to-frame", kSample, "700MiB", "-1"}, 2},
        {{"size-to-frame", kSample, "700MiB"}, 2},
        {{"avi-info"}, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {kTool};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto result = run_tool(argv);
        EXPECT_EQ(result.exit_status, c.status) << c.args[0] << " " << (c.args.size() > 2 ? c.args[2] : "");
        EXPECT_FALSE(result.err.empty()) << "a failure says why";
    }
}
