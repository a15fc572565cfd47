// The checks that hold get_endcredits_pos to the shared cases, run by the
// POSIX tests on the library and by the Wine harness on the DLL, so both
// builds answer to the same figures.
#ifndef CONVKIT_TESTS_SUPPORT_CREDITS_EXPORT_CHECKS_H
#define CONVKIT_TESTS_SUPPORT_CREDITS_EXPORT_CHECKS_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "convkit/convkit.h"
#include "support/credits_cases.h"
#include "support/credits_fixtures.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace testing_support {

using GetEndcreditsPos = int(CONVKIT_CALL*)(char*, long*, long*, int, int);

struct CreditsAnswer {
    long last_frame;
    long credits_start;
};

// The function on a log, its outputs preset to a value no answer has.
inline CreditsAnswer credits_answer(GetEndcreditsPos get_endcredits_pos, const std::string& path,
                                    int run_selector, int extra = 0) {
    CreditsAnswer answer{-77, -77};
    EXPECT_EQ(get_endcredits_pos(CName(path), &answer.credits_start, &answer.last_frame, run_selector, extra), 0);
    return answer;
}

// Films written as logs; each answer is worked out by hand beside its case.
inline void expect_credits_film_cases(GetEndcreditsPos get_endcredits_pos) {
    TempDir dir;
    for (const auto& c : credits_film_cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("film.log");
        write_credits_log_file(path, c.film, c.style);
        const CreditsAnswer answer = credits_answer(get_endcredits_pos, path, c.run_selector);
        EXPECT_EQ(answer.last_frame, c.last_frame);
        EXPECT_EQ(answer.credits_start, c.credits_start);
    }
}

// The first worked example in every layout, with each `extra`.
inline void expect_credits_layouts_change_nothing(GetEndcreditsPos get_endcredits_pos,
                                                  std::initializer_list<int> extras) {
    const CreditsFilm film{block_runs({{70, 1000}, {30, 100}}), 10, 100};
    TempDir dir;
    const auto styles = credits_layouts();
    for (std::size_t s = 0; s < styles.size(); ++s) {
        SCOPED_TRACE("layout " + std::to_string(s));
        const std::string path = dir.file("film.log");
        write_credits_log_file(path, film, styles[s]);
        for (int extra : extras) {
            const CreditsAnswer answer = credits_answer(get_endcredits_pos, path, 11, extra);
            EXPECT_EQ(answer.last_frame, 2510);
            EXPECT_EQ(answer.credits_start, 1800);
        }
    }
}

// Logs of shapes that the format does not allow, and what each gives.
inline void expect_credits_odd_logs(GetEndcreditsPos get_endcredits_pos) {
    TempDir dir;
    for (const auto& c : credits_odd_logs()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("odd.log");
        write_file(path, c.text);
        const CreditsAnswer answer = credits_answer(get_endcredits_pos, path, 11);
        EXPECT_EQ(answer.last_frame, c.last_frame);
        EXPECT_EQ(answer.credits_start, c.credits_start);
    }
}

// A log that cannot be opened: neither output is written. That is also the
// answer for a folder and for each of `devices` (the platform's device
// names): none has a length to find the log's tail by.
inline void expect_credits_nothing_written_for_logs_that_cannot_be_opened(GetEndcreditsPos get_endcredits_pos,
                                                                          std::initializer_list<const char*> devices) {
    TempDir dir;
    std::vector<std::string> names = {dir.file("absent.log"), dir.path().string()};
    names.insert(names.end(), devices.begin(), devices.end());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const CreditsAnswer answer = credits_answer(get_endcredits_pos, name, 11);
        EXPECT_EQ(answer.last_frame, -77);
        EXPECT_EQ(answer.credits_start, -77);
    }
}

}  // namespace testing_support

#endif
