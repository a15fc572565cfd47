#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "convkit/convkit.h"
#include "credits/end_credits.h"
#include "support/credits_fixtures.h"
#include "support/files.h"
#include "support/temp_dir.h"

using testing_support::block_runs;
using testing_support::CName;
using testing_support::CreditsFilm;
using testing_support::CreditsLogStyle;
using testing_support::TempDir;

namespace {

struct Answer {
    long last_frame;
    long credits_start;
};

// The exported function on a log file, outputs preset to a value no answer has.
Answer exported_answer(const std::string& path, int run_selector, int extra = 0) {
    Answer answer{-77, -77};
    EXPECT_EQ(get_endcredits_pos(CName(path), &answer.credits_start, &answer.last_frame, run_selector, extra), 0);
    return answer;
}

std::vector<std::int32_t> table_values(const credits::BlockTable& table) {
    std::vector<std::int32_t> values;
    for (std::size_t i = 0; i < table.count(); ++i) values.push_back(table[i]);
    return values;
}

// Alternating values: the noisy stretch of the "noise around the threshold" film.
std::vector<std::int32_t> alternating(int count, std::int32_t even, std::int32_t odd, int first_index) {
    std::vector<std::int32_t> values;
    for (int i = 0; i < count; ++i) values.push_back((first_index + i) % 2 == 0 ? even : odd);
    return values;
}

std::vector<std::int32_t> joined(std::vector<std::vector<std::int32_t>> parts) {
    std::vector<std::int32_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

// The two worked examples, with the block values given directly: last frame
// 2510, run length 3 (and 5 for the second).
TEST(CreditsScan, WorkedExamples) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> blocks;
        std::int32_t run_length;
        std::int32_t threshold;
        std::int32_t run_index;
        std::int32_t credits_start;
    } cases[] = {
        // total 73 000, mean 730, 0.75 x 730 = 547.5; 40, 39, 38 above it.
        {"film to block 69", block_runs({{70, 1000}, {30, 100}}), 3, 547, 38, 1800},
        // total 37 000, mean 370, 277.5; 40..30 below, then 29, 28, 27.
        {"film to block 29", block_runs({{30, 1000}, {70, 100}}), 3, 277, 27, 1525},
        // the same with run length 5: 29..25, (25 + 5 + 31) x 25.
        {"film to block 29, run of 5", block_runs({{30, 1000}, {70, 100}}), 5, 277, 25, 1525},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        credits::BlockTable table;
        ASSERT_TRUE(table.reserve(2510 / 25 + 10));
        double total = 0;
        for (std::int32_t value : c.blocks) {
            table.append(value);
            total += value;
        }
        credits::Detection detection;
        detection.run_length = c.run_length;
        detection.last_frame = 2510;
        detection.credits_start = 2510;
        detection.total = total;
        credits::scan_for_credits(table, detection);
        EXPECT_TRUE(detection.scanned);
        EXPECT_EQ(detection.start_index, 40);
        EXPECT_EQ(detection.threshold, c.threshold);
        EXPECT_EQ(detection.run_index, c.run_index);
        EXPECT_EQ(detection.credits_start, c.credits_start);
    }
}

// Films written as logs, through the exported function. Each answer is worked
// out by hand in the comment: threshold = 0.75 x total / count, truncated;
// the scan runs from count - 60 down to 1; credits = (i + run + 31) x 25 at
// the block i where the counter reaches the run length.
TEST(CreditsDetector, FilmsWithChosenBlockValues) {
    struct Case {
        const char* name;
        CreditsFilm film;
        CreditsLogStyle style;
        int run_selector;
        long last_frame;
        long credits_start;
    };
    CreditsLogStyle jittery;
    jittery.jitter = 90;
    const Case cases[] = {
        // The worked examples as logs: 100 blocks and frames 2501..2510.
        {"worked example 1", {block_runs({{70, 1000}, {30, 100}}), 10, 100}, {}, 11, 2510, 1800},
        {"worked example 2", {block_runs({{30, 1000}, {70, 100}}), 10, 100}, {}, 20, 2510, 1525},
        {"worked example 2, run of 5", {block_runs({{30, 1000}, {70, 100}}), 10, 100}, {}, 10, 2510, 1525},
        // Bright film, dark credits from block 200 of 300: total 175 000,
        // threshold 437 (437.5); 240..200 below, the run ends at 197 (run 3)
        // or 195 (run 5): (197 + 34) x 25 = (195 + 36) x 25 = 5775.
        {"bright film, dark credits", {block_runs({{200, 800}, {100, 150}})}, jittery, 11, 7500, 5775},
        {"bright film, dark credits, run of 5", {block_runs({{200, 800}, {100, 150}})}, jittery, 3, 7500, 5775},
        // Dark film, brighter credits: total 142 600, threshold 356 (356.5);
        // block 240 and the two before it are above: (238 + 34) x 25 = 6800.
        {"dark film, brighter credits", {block_runs({{200, 213}, {100, 1000}}), 7, 5000}, jittery, 12, 7507, 6800},
        // Noise on the threshold: 20 x 1200, then 301 and 300 alternating over
        // blocks 20..59, then 40 x 100: total 40 020, threshold 300 (300.15).
        // 300 is not above it, so from 40 the counter goes 1, 0, 1, 0 ... and
        // reaches 3 only at 18 (run 3) or 5 at 16 (run 5): 1300 both.
        {"noise around the threshold",
         {joined({block_runs({{20, 1200}}), alternating(40, 301, 300, 20), block_runs({{40, 100}})}), 3, 50},
         {}, 11, 2503, 1300},
        {"noise around the threshold, run of 5",
         {joined({block_runs({{20, 1200}}), alternating(40, 301, 300, 20), block_runs({{40, 100}})}), 3, 50},
         {}, 10, 2503, 1300},
        // A run broken by one block: above are 0..35, 37, 38 (1000), below 36
        // and 39..99 (100); total 44 200, threshold 331 (331.5). From 40 the
        // counter goes 0, 0, 1, 2, 1 (block 36), 2, 3 at block 34: 1700. A
        // run of 5 goes on to 4, 5 at block 32: (32 + 36) x 25 = 1700.
        {"run broken by one block",
         {joined({block_runs({{36, 1000}, {1, 100}, {2, 1000}, {61, 100}})})}, {}, 11, 2500, 1700},
        {"run broken by one block, run of 5",
         {joined({block_runs({{36, 1000}, {1, 100}, {2, 1000}, {61, 100}})})}, {}, 10, 2500, 1700},
        // Credits shorter than the 59 blocks never looked at: the run ends as
        // soon as it can, (290 - 28) x 25 = 6550.
        {"credits shorter than the unscanned end", {block_runs({{250, 900}, {40, 120}})}, {}, 11, 7250, 6550},
        // Blocks 0..2 bright, the rest dark: the counter gets to 2 at block 1
        // and block 0 is never looked at, so no credits are found.
        {"only blocks 0 to 2 above", {block_runs({{3, 100000}, {197, 100}})}, {}, 11, 5000, 5000},
        // 60 blocks: no scan. 61 blocks: only block 1 is looked at.
        {"60 blocks", {block_runs({{60, 500}})}, {}, 11, 1500, 1500},
        {"61 blocks", {block_runs({{61, 1000}})}, {}, 11, 1525, 1525},
        {"61 blocks, run of 5", {block_runs({{61, 1000}})}, {}, 1, 1525, 1525},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("film.log");
        testing_support::write_credits_log_file(path, c.film, c.style);
        const Answer answer = exported_answer(path, c.run_selector);
        EXPECT_EQ(answer.last_frame, c.last_frame);
        EXPECT_EQ(answer.credits_start, c.credits_start);
        EXPECT_LE(answer.credits_start, answer.last_frame);
    }
}

TEST(CreditsDetector, LayoutOfTheLogChangesNothing) {
    // Worked example 1 in every layout that a well-formed log may have.
    const CreditsFilm film{block_runs({{70, 1000}, {30, 100}}), 10, 100};
    std::vector<CreditsLogStyle> styles(8);
    styles[1].line_end = "\r\n";
    styles[2].gap = "\t";
    styles[2].after_mark = "\t";
    styles[3].after_mark = "";
    styles[3].indent = "  ";
    styles[4].header_lines = 8;
    styles[4].blank_line_every = 3;
    styles[5].final_line_end = false;
    styles[6].line_end = "\r\n";
    styles[6].final_line_end = false;
    styles[6].header_lines = 2;
    styles[6].blank_line_every = 1;
    styles[7].jitter = 999;
    TempDir dir;
    for (std::size_t s = 0; s < styles.size(); ++s) {
        SCOPED_TRACE("style " + std::to_string(s));
        const std::string path = dir.file("film.log");
        testing_support::write_credits_log_file(path, film, styles[s]);
        for (int extra : {0, 1, -1, INT_MAX}) {
            const Answer answer = exported_answer(path, 11, extra);
            EXPECT_EQ(answer.last_frame, 2510);
            EXPECT_EQ(answer.credits_start, 1800);
        }
    }
}

TEST(CreditsDetector, BlocksCloseAtMultiplesOf25) {
    struct Case {
        const char* name;
        CreditsFilm film;
        bool final_line_end;
        std::vector<std::int32_t> blocks;
        const char* header = nullptr;  // in place of the header line
    } cases[] = {
        // Frame 0 adds to the first block and closes none: 0.04 x (2500 + 25 x 100).
        {"frame 0", {block_runs({{3, 100}}), 0, 0, true, 2500}, true, {200, 100, 100}},
        // The last frame a multiple of 25, with and without a line end after it.
        {"last frame 75", {block_runs({{3, 40}})}, true, {40, 40, 40}},
        {"last frame 75, no final line end", {block_runs({{3, 40}})}, false, {40, 40, 40}},
        // The eighth header word ends the header even when a frame line
        // follows it on its line: "frame" is that word, the rest no frame line.
        {"frame line inside the header", {block_runs({{2, 7}})}, true, {7, 7},
         "a b c d e f g frame 25: k 0, q 2, b 3, s 40000, m 5, h 6"},
        // Frames after the last multiple of 25 close nothing.
        {"tail of 24 frames", {block_runs({{2, 7}}), 24, 1000}, true, {7, 7}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreditsLogStyle style;
        style.final_line_end = c.final_line_end;
        const std::string path = dir.file("film.log");
        std::string log = testing_support::credits_log(c.film, style);
        if (c.header != nullptr) log.replace(0, log.find('\n'), c.header);
        testing_support::write_file(path, log);
        credits::BlockTable table;
        const auto detection = credits::detect_end_credits(path.c_str(), 11, table);
        ASSERT_TRUE(detection.has_value());
        EXPECT_EQ(table_values(table), c.blocks);
    }
}

TEST(CreditsDetector, LogThatCannotBeOpenedWritesNothing) {
    TempDir dir;
    const Answer answer = exported_answer(dir.file("absent.log"), 11);
    EXPECT_EQ(answer.last_frame, -77);
    EXPECT_EQ(answer.credits_start, -77);
}

namespace {

std::string frame_lines(std::int32_t first, std::int32_t last, std::int32_t statistic) {
    std::string text;
    for (std::int32_t f = first; f <= last; ++f) text += testing_support::credits_frame_line(f, statistic);
    return text;
}

}  // namespace

// Logs of shapes that the format does not allow, and what each gives.
TEST(CreditsDetector, OddLogs) {
    const std::string header = testing_support::credits_header();
    const std::string example = testing_support::credits_log({block_runs({{70, 1000}, {30, 100}}), 10, 100});
    CreditsLogStyle long_words;
    long_words.word_length = 40;
    std::string long_lines = testing_support::credits_log({block_runs({{70, 1000}, {30, 100}}), 9, 100}, long_words);
    long_lines += testing_support::credits_frame_line(2510, 100);  // the tail's line short as the format wants
    CreditsLogStyle very_long_words;
    very_long_words.word_length = 300;
    std::string very_long = testing_support::credits_log({block_runs({{70, 1000}, {30, 100}}), 9, 100}, very_long_words);
    very_long += testing_support::credits_frame_line(2510, 100);
    // Worked example 1 with lines of every wrong shape between its frame lines.
    std::string noisy = header;
    {
        const std::string junk[] = {"# comment\n", "frame 12 : kind 0, quant 3, bytes 1, stat 9, mv 8, header 5\n",
                                    "frame 13: kind 0, quant 3\n", "\n", "frame\n",
                                    std::string(70000, ' ') + "x\n",
                                    "frame 25: kind 0, quant 3, bytes 1, stat 9, mv 8, header 5 tail\n"};
        std::size_t j = 0;
        const std::string lines = example.substr(header.size());
        std::size_t at = 0;
        while (at < lines.size()) {
            const std::size_t end = lines.find('\n', at) + 1;
            noisy += lines.substr(at, end - at);
            if (at % 7 == 0) noisy += junk[j++ % 7];
            at = end;
        }
    }

    struct Case {
        const char* name;
        std::string text;
        long last_frame;
        long credits_start;
    } cases[] = {
        {"wrong lines between the frame lines", noisy, 2510, 1800},
        {"labels and header words of 40 characters", long_lines, 2510, 1800},
        {"labels and header words of 300 characters", very_long, 2510, 1800},
        // The last line longer than 100 bytes: no line end before it in the
        // tail, so no last frame; the table of 10 fills and there is no scan.
        {"last line longer than the tail", testing_support::credits_log({block_runs({{70, 1000}, {30, 100}})}, long_words),
         0, 0},
        {"last line of about 130 bytes", testing_support::credits_log({block_runs({{70, 1000}, {30, 100}})}, [] {
             CreditsLogStyle style;
             style.word_length = 12;
             return style;
         }()), 0, 0},
        {"no line end at all", "frame 5: a 1, b 2, c 3, d 4, e 5, f 6", 0, 0},
        {"nothing but words", std::string(1 << 20, 'w'), 0, 0},
        {"empty", "", 0, 0},
        // More blocks than the table holds. The tail says 100 (14 entries)
        // after 80 blocks; then 100 lines of frame 25 with the tail saying 25
        // (11 entries). Each keeps what fits: no scan.
        {"frame numbers past the last line's", header + frame_lines(1, 2000, 500) + frame_lines(100, 100, 500), 100,
         100},
        {"a multiple of 25 repeated", header + [] {
             std::string text;
             for (int i = 0; i < 100; ++i) text += testing_support::credits_frame_line(25, 500);
             return text;
         }(),
         25, 25},
        // A negative last frame number leaves no room at all: -300/25 + 10 < 0.
        {"negative last frame", header + frame_lines(1, 2000, 500) + frame_lines(-300, -300, 1), -300, -300},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("odd.log");
        testing_support::write_file(path, c.text);
        const Answer answer = exported_answer(path, 11);
        EXPECT_EQ(answer.last_frame, c.last_frame);
        EXPECT_EQ(answer.credits_start, c.credits_start);
    }
}

TEST(CreditsDetector, TailIsTheLast100Bytes) {
    // The last line, with its line end, 99 or 100 bytes long: the line end in
    // front of it is the first byte of the last 100, or the one before them.
    TempDir dir;
    for (std::size_t length : {99u, 100u}) {
        SCOPED_TRACE(length);
        CreditsLogStyle padded;
        padded.indent = std::string(length - testing_support::credits_frame_line(1525, 1).size(), ' ');
        const std::string last_line = testing_support::credits_frame_line(1525, 1, padded);
        ASSERT_EQ(last_line.size(), length);
        const std::string path = dir.file("film.log");
        testing_support::write_file(path, testing_support::credits_header() + frame_lines(1, 1524, 1) + last_line);
        const Answer answer = exported_answer(path, 11);
        EXPECT_EQ(answer.last_frame, length == 99 ? 1525 : 0);
    }
}

TEST(CreditsDetector, FullTableKeepsWhatFits) {
    TempDir dir;
    const std::string path = dir.file("over.log");
    testing_support::write_file(path, testing_support::credits_header() + frame_lines(1, 2000, 500) +
                                          frame_lines(100, 100, 500));
    credits::BlockTable table;
    const auto detection = credits::detect_end_credits(path.c_str(), 11, table);
    ASSERT_TRUE(detection.has_value());
    EXPECT_EQ(table.capacity(), 14u);
    EXPECT_EQ(table_values(table), std::vector<std::int32_t>(14, 500));
    EXPECT_FALSE(detection->scanned);
}

namespace {

// A table that refuses its memory, or records what was asked of it.
class RefusingTable : public credits::BlockTable {
public:
    bool reserve(std::size_t) override { return false; }
};

class RecordingTable : public credits::BlockTable {
public:
    bool reserve(std::size_t entries) override {
        requested = entries;
        return BlockTable::reserve(entries);
    }
    std::size_t requested = 0;
};

}  // namespace

TEST(CreditsDetector, TableThatCannotBeReservedGivesTheLastFrame) {
    TempDir dir;
    const std::string path = dir.file("film.log");
    testing_support::write_credits_log_file(path, {block_runs({{70, 1000}, {30, 100}}), 10, 100});
    RefusingTable table;
    const auto detection = credits::detect_end_credits(path.c_str(), 11, table);
    ASSERT_TRUE(detection.has_value());
    EXPECT_FALSE(detection->table_reserved);
    EXPECT_EQ(detection->last_frame, 2510);
    EXPECT_EQ(detection->credits_start, 2510);
}

TEST(CreditsDetector, TableIsSizedFromTheLastFrameAndTheLogLength) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t entries;
    } cases[] = {
        // 2510 / 25 + 10.
        {"worked example", testing_support::credits_log({block_runs({{70, 1000}, {30, 100}}), 10, 100}), 110},
        // A 59-byte log claiming frame 2 000 000 000 holds two frame lines at
        // most: (59 + 1) / 28 entries, not 80 000 010.
        {"huge last frame in a tiny log", "h h h h h h h h\nf 2000000000: a 1, b 2, c 3, d 4, e 5, f 6\n", 2},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("film.log");
        testing_support::write_file(path, c.text);
        RecordingTable table;
        ASSERT_TRUE(credits::detect_end_credits(path.c_str(), 11, table).has_value());
        EXPECT_EQ(table.requested, c.entries);
    }
    EXPECT_EQ(credits::table_entries(2510, -1), 110u);
    EXPECT_EQ(credits::table_entries(-250, -1), 0u);
    EXPECT_EQ(credits::table_entries(INT_MAX, -1), 85899355u);
}

TEST(CreditsDetector, BlockValuesBeyond32BitsAreHeldAtTheBounds) {
    // 73 lines without a multiple of 25, then frame 25: one block of 74 lines
    // whose value, 0.04 x 74 x the statistic, is far outside 32 bits.
    TempDir dir;
    for (const std::int32_t statistic : {INT_MAX, INT_MIN}) {
        SCOPED_TRACE(statistic);
        std::string text = testing_support::credits_header();
        for (int i = 0; i < 73; ++i) text += testing_support::credits_frame_line(1 + i % 24, statistic);
        text += testing_support::credits_frame_line(25, statistic);
        const std::string path = dir.file("big.log");
        testing_support::write_file(path, text);
        credits::BlockTable table;
        ASSERT_TRUE(credits::detect_end_credits(path.c_str(), 11, table).has_value());
        EXPECT_EQ(table_values(table), std::vector<std::int32_t>{statistic});
    }
}
