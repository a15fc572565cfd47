#ifndef CONVKIT_TESTS_SUPPORT_RUN_TOOL_H
#define CONVKIT_TESTS_SUPPORT_RUN_TOOL_H

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ToolResult {
    int exit_status = -1;  // -1 when the program could not be run or did not exit
    std::string out;       // standard output
    std::string err;       // standard error, then why there is no exit status
    long peak_rss_kib = 0; // the most memory the program held at once (resident, KiB)
};

// Runs a program with arguments (no shell: nothing in them is interpreted)
// and collects its output. Its standard input is /dev/null, or, when `input`
// is given, a pipe that gives those bytes and then ends.
//
// A busy machine is not the program's fault: a start that fails for want of
// resources (no process, memory or descriptor to spare for the moment) is
// tried again for up to a minute, and waits interrupted by a signal go on.
// Only then does the result say the program could not be run, and why, on
// a last line of `err` ("run_tool: ..."), as it does for a program that a
// signal ended.
ToolResult run_tool(const std::vector<std::string>& argv, const std::optional<std::string>& input = std::nullopt);

// Whether `name` is a program on PATH; interop tests skip when their outside
// tool is absent rather than fail for it.
bool tool_available(const std::string& name);

}  // namespace testing_support

#endif
