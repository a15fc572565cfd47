// convkit's detector against the plain fscanf reading of the same logs, on
// random films in every layout that a well-formed log may have.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "credits/end_credits.h"
#include "support/credits_fixtures.h"
#include "support/credits_reference.h"
#include "support/temp_dir.h"
#include "support/test_seed.h"

using testing_support::CreditsFilm;
using testing_support::CreditsLogStyle;

namespace {

// T is named by the callers because it cannot be deduced from a braced list. The result refers
// into choices, which is a temporary in those calls, so it has to be copied within the same
// expression. choices must not be empty, as size() - 1 would wrap around.
template <typename T>
const T& pick(std::mt19937& random, const std::vector<T>& choices) {
    return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random)];
}

// Both ends are included, so between(random, 0, 1) is a coin toss.
int between(std::mt19937& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

// A film of a few hundred blocks: a body around one level, credits around
// another, each block off its level by some noise, so that the threshold
// falls among the values as often as between them.
CreditsFilm random_film(std::mt19937& random) {
    CreditsFilm film;
    const int blocks = between(random, 40, 420);
    // Zero and blocks are both possible, which gives films with no credits and films that are
    // nothing else.
    const int credits = between(random, 0, blocks);
    // The levels are drawn independently, so the credits may lie above, below or right at the
    // body's level.
    const int body_level = between(random, 0, 3000), credits_level = between(random, 0, 3000);
    const int noise = between(random, 0, 800);
    for (int b = 0; b < blocks; ++b) {
        // The credits are the last blocks: with 100 blocks and 30 of credits, block 70 is the
        // first at the credits level.
        const int level = b < blocks - credits ? body_level : credits_level;
        // A low level with strong noise gives negative values, down to -800.
        film.blocks.push_back(level + between(random, -noise, noise));
    }
    film.tail_frames = between(random, 0, 24);
    film.tail_statistic = between(random, 0, 5000);
    film.frame_zero = between(random, 0, 1) == 1;
    film.frame_zero_statistic = between(random, 0, 9000);
    return film;
}

CreditsLogStyle random_style(std::mt19937& random) {
    CreditsLogStyle style;
    style.line_end = pick<std::string>(random, {"\n", "\r\n"});
    style.gap = pick<std::string>(random, {" ", "\t", "  ", " \t"});
    style.after_mark = pick<std::string>(random, {" ", "", "\t", "   "});
    // A repeated entry raises its odds: half of the logs have no indent, and two in five have no
    // blank lines.
    style.indent = pick<std::string>(random, {"", "", " ", "\t"});
    style.header_lines = pick<int>(random, {1, 2, 4, 8});
    style.blank_line_every = pick<int>(random, {0, 0, 1, 7, 500});
    style.final_line_end = between(random, 0, 2) != 0;
    style.jitter = between(random, 0, 400);
    return style;
}

}  // namespace

TEST(CreditsScanfReference, SameAnswersAndBlocksOnRandomWellFormedLogs) {
    testing_support::TempDir dir;
    const unsigned seed = testing_support::test_seed();
    // All films and styles come from this one generator, so adding or reordering a draw changes
    // every later round for the same seed.
    std::mt19937 random(seed);
    for (int round = 0; round < 60; ++round) {
        // Puts the seed and the round into each failure message, which is what it takes to run the
        // same film again.
        SCOPED_TRACE(testing_support::seed_trace(seed) + ", round " + std::to_string(round));
        const CreditsFilm film = random_film(random);
        const CreditsLogStyle style = random_style(random);
        const int run_selector = between(random, 0, 20);
        const std::string path = dir.file("film.log");
        testing_support::write_credits_log_file(path, film, style);

        const auto reference = testing_support::reference_end_credits(path, run_selector);
        credits::BlockTable table;
        const auto detection = credits::detect_end_credits(path.c_str(), run_selector, table);
        ASSERT_TRUE(reference.opened);
        // Must hold before the optional is dereferenced below.
        ASSERT_TRUE(detection.has_value());
        EXPECT_EQ(detection->last_frame, reference.last_frame);
        EXPECT_EQ(detection->credits_start, reference.credits_start);
        // Copies the table's count() entries into a vector, so that a difference in length and a
        // difference in value both show in one comparison.
        std::vector<std::int32_t> blocks;
        for (std::size_t i = 0; i < table.count(); ++i) blocks.push_back(table[i]);
        EXPECT_EQ(blocks, reference.blocks);
        // The EXPECT checks let the round finish, so its answers and blocks are reported together;
        // after that no new film is tried.
        if (HasFailure()) break;
    }
}
