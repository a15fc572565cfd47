// get_endcredits_pos in the DLL, bound by its decorated name, on the same
// logs and answers as the POSIX tests; the DLL reads them as text-mode
// streams, so CRLF logs go through the C runtime's translation here.
#include <gtest/gtest.h>

#include <climits>

#include "convkit_dll.h"
#include "support/credits_export_checks.h"

namespace {

constexpr const char kGetEndcreditsPos[] = "?get_endcredits_pos@@YAHPADPAJ1HH@Z";

// The DLL's function; a test fails when it is not exported.
testing_support::GetEndcreditsPos dll_function() {
    auto function = ConvkitDll::get().bind<testing_support::GetEndcreditsPos>(kGetEndcreditsPos);
    if (function == nullptr) ADD_FAILURE() << "no export " << kGetEndcreditsPos;
    return function;
}

}  // namespace

TEST(Credits, FilmsWithChosenBlockValues) {
    if (auto function = dll_function()) testing_support::expect_credits_film_cases(function);
}

TEST(Credits, LayoutOfTheLogChangesNothing) {
    if (auto function = dll_function()) testing_support::expect_credits_layouts_change_nothing(function, {0, INT_MAX});
}

TEST(Credits, OddLogs) {
    if (auto function = dll_function()) testing_support::expect_credits_odd_logs(function);
}

TEST(Credits, LogThatCannotBeOpenedWritesNothing) {
    if (auto function = dll_function()) testing_support::expect_credits_nothing_written_for_logs_that_cannot_be_opened(function, {"NUL"});
}
