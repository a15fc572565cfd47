// Logs for the end-credits detector with the answers it must give, worked
// out by hand; the POSIX tests and the Wine harness both run them.
#ifndef CONVKIT_TESTS_SUPPORT_CREDITS_CASES_H
#define CONVKIT_TESTS_SUPPORT_CREDITS_CASES_H

#include <cstdint>
#include <string>
#include <vector>

#include "support/credits_fixtures.h"

namespace testing_support {

// A film with chosen block values, with the answers for one run selector.
struct CreditsFilmCase {
    const char* name;
    CreditsFilm film;
    CreditsLogStyle style;
    int run_selector;
    long last_frame;
    long credits_start;
};

std::vector<CreditsFilmCase> credits_film_cases();

// Every layout that a well-formed log may have: line ends, tabs, blank
// lines, the header over several lines, no final line end.
std::vector<CreditsLogStyle> credits_layouts();

// A log of a shape that the format does not allow, and what it gives.
struct CreditsOddLog {
    const char* name;
    std::string text;
    long last_frame;
    long credits_start;
};

std::vector<CreditsOddLog> credits_odd_logs();

// Frame lines for frames first..last, all with one statistic.
std::string credits_frame_lines(std::int32_t first, std::int32_t last, std::int32_t statistic);

}  // namespace testing_support

#endif
