// run_tool, which every interop test runs outside programs with: a program
// that has no exit status says why, and a run's output and input arrive
// whole.
#include "support/run_tool.h"

#include <gtest/gtest.h>

using testing_support::run_tool;

TEST(RunTool, SaysWhyAProgramHasNoExitStatus) {
    struct Case {
        std::vector<std::string> argv;
        const char* why;
    } cases[] = {
        {{"convkit-no-such-program"}, "run_tool: convkit-no-such-program could not be run: No such file or directory\n"},
        {{"sh", "-c", "echo partial >&2; kill -KILL $$"}, "partial\nrun_tool: sh was ended by signal 9 (Killed)\n"},
    };
    for (const Case& c : cases) {
        const auto result = run_tool(c.argv);
        EXPECT_EQ(result.exit_status, -1) << c.argv[0];
        EXPECT_EQ(result.err, c.why);
    }
}

TEST(RunTool, PassesInputAndOutputWhole) {
    const std::string big(1 << 20, 'x');  // more than a pipe holds
    const auto result = run_tool({"sh", "-c", "cat; echo done >&2; exit 3"}, big);
    EXPECT_EQ(result.exit_status, 3);
    EXPECT_EQ(result.out, big);
    EXPECT_EQ(result.err, "done\n");
}
