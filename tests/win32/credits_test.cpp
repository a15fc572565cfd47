// get_endcredits_pos in the DLL, bound by its decorated name, on the same
// logs and answers as the POSIX tests; the DLL reads them as text-mode
// streams, so CRLF logs go through the C runtime's translation here.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "convkit_dll.h"
#include "support/credits_cases.h"
#include "support/credits_fixtures.h"
#include "support/files.h"
#include "support/temp_dir.h"

using testing_support::CName;
using testing_support::TempDir;

namespace {

constexpr const char kGetEndcreditsPos[] = "?get_endcredits_pos@@YAHPADPAJ1HH@Z";
using GetEndcreditsPosFn = int(__cdecl*)(char*, long*, long*, int, int);

struct Answer {
    long last_frame;
    long credits_start;
};

Answer exported_answer(const std::string& path, int run_selector, int extra = 0) {
    auto get_endcredits_pos = ConvkitDll::get().bind<GetEndcreditsPosFn>(kGetEndcreditsPos);
    Answer answer{-77, -77};
    if (get_endcredits_pos == nullptr) {
        ADD_FAILURE() << "no export " << kGetEndcreditsPos;
        return answer;
    }
    EXPECT_EQ(get_endcredits_pos(CName(path), &answer.credits_start, &answer.last_frame, run_selector, extra), 0);
    return answer;
}

}  // namespace

TEST(Credits, FilmsWithChosenBlockValues) {
    TempDir dir;
    for (const auto& c : testing_support::credits_film_cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("film.log");
        testing_support::write_credits_log_file(path, c.film, c.style);
        const Answer answer = exported_answer(path, c.run_selector);
        EXPECT_EQ(answer.last_frame, c.last_frame);
        EXPECT_EQ(answer.credits_start, c.credits_start);
    }
}

TEST(Credits, LayoutOfTheLogChangesNothing) {
    const testing_support::CreditsFilm film{testing_support::block_runs({{70, 1000}, {30, 100}}), 10, 100};
    TempDir dir;
    const auto styles = testing_support::credits_layouts();
    for (std::size_t s = 0; s < styles.size(); ++s) {
        SCOPED_TRACE("layout " + std::to_string(s));
        const std::string path = dir.file("film.log");
        testing_support::write_credits_log_file(path, film, styles[s]);
        for (int extra : {0, INT_MAX}) {
            const Answer answer = exported_answer(path, 11, extra);
            EXPECT_EQ(answer.last_frame, 2510);
            EXPECT_EQ(answer.credits_start, 1800);
        }
    }
}

TEST(Credits, OddLogs) {
    TempDir dir;
    for (const auto& c : testing_support::credits_odd_logs()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("odd.log");
        testing_support::write_file(path, c.text);
        const Answer answer = exported_answer(path, 11);
        EXPECT_EQ(answer.last_frame, c.last_frame);
        EXPECT_EQ(answer.credits_start, c.credits_start);
    }
}

TEST(Credits, LogThatCannotBeOpenedWritesNothing) {
    TempDir dir;
    const Answer answer = exported_answer(dir.file("absent.log"), 11);
    EXPECT_EQ(answer.last_frame, -77);
    EXPECT_EQ(answer.credits_start, -77);
}
