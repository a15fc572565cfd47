// What a sanitizer reports during a library call whose messages go to the
// report: it must reach the tool's own stderr, since such a report ends the
// process before the report is written.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli.h"
#include "library_messages.h"

extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

TEST(LibraryMessages, ASanitizerReportDuringALibraryCallReachesTheToolsStderr) {
    if (__sanitizer_print_stack_trace == nullptr) GTEST_SKIP() << "not a sanitizer build";
    // A child of its own, run afresh: the tool's stderr is taken once a process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            cli::Report report;
            cli::LibraryMessages messages(report);
            __sanitizer_print_stack_trace();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "#0 ");
}
