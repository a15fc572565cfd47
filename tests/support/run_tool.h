#ifndef CONVKIT_TESTS_SUPPORT_RUN_TOOL_H
#define CONVKIT_TESTS_SUPPORT_RUN_TOOL_H

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ToolResult {
    int exit_status = -1;  // -1 when the program could not be run
    std::string out;       // standard output
    std::string err;       // standard error
};

// Runs a program with arguments (no shell: nothing in them is interpreted)
// and collects its output. Its standard input is /dev/null, or, when `input`
// is given, a pipe that gives those bytes and then ends.
ToolResult run_tool(const std::vector<std::string>& argv, const std::optional<std::string>& input = std::nullopt);

// Whether `name` is a program on PATH; interop tests skip when their outside
// tool is absent rather than fail for it.
bool tool_available(const std::string& name);

}  // namespace testing_support

#endif
