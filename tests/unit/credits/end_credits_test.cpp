#include "credits/end_credits.h"

#include "credits/any_log.h"
#include "credits/block_sums.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "convkit/convkit.h"
#include "support/credits_cases.h"
#include "support/credits_export_checks.h"
#include "support/credits_fixtures.h"
#include "support/fifo_writer.h"
#include "support/files.h"
#include "support/temp_dir.h"

using testing_support::block_runs;
using testing_support::CName;
using testing_support::CreditsFilm;
using testing_support::CreditsLogStyle;
using testing_support::TempDir;

namespace {

using Answer = testing_support::CreditsAnswer;

Answer exported_answer(const std::string& path, int run_selector, int extra = 0) {
    return testing_support::credits_answer(get_endcredits_pos, path, run_selector, extra);
}

std::vector<std::int32_t> table_values(const credits::BlockTable& table) {
    std::vector<std::int32_t> values;
    for (std::size_t i = 0; i < table.count(); ++i) values.push_back(table[i]);
    return values;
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

TEST(CreditsDetector, FilmsWithChosenBlockValues) { testing_support::expect_credits_film_cases(get_endcredits_pos); }

TEST(CreditsDetector, LayoutOfTheLogChangesNothing) {
    testing_support::expect_credits_layouts_change_nothing(get_endcredits_pos, {0, 1, -1, INT_MAX});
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
        {"frame line inside the header",
         {block_runs({{2, 7}})},
         true,
         {7, 7},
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
    testing_support::expect_credits_nothing_written_for_logs_that_cannot_be_opened(get_endcredits_pos,
                                                                                   {"/dev/null", "/dev/zero"});
}

TEST(CreditsDetector, PipeHasNoLengthAndCountsAsALogThatCannotBeOpened) {
    // A FIFO whose writer holds it open (O_RDWR does not wait for a reader)
    // and has put a whole log into it: every frame line could be read, but
    // the pipe has no end to find the last frame by.
    TempDir dir;
    const std::string fifo = dir.file("pass1.log");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    const std::string log = testing_support::credits_log(CreditsFilm{block_runs({{2, 1000}}), 10, 100});
    ASSERT_LT(log.size(), 65536u) << "the log fits the pipe's buffer";
    ASSERT_EQ(write(writer, log.data(), log.size()), static_cast<ssize_t>(log.size()));
    const Answer answer = exported_answer(fifo, 11);
    close(writer);
    EXPECT_EQ(answer.last_frame, -77);
    EXPECT_EQ(answer.credits_start, -77);
}

TEST(CreditsDetector, FifoIsRefusedWithoutBeingOpened) {
    // Opened for reading, a FIFO without a writer would wait for one; one
    // with a writer waiting would release it into a pipe closed at once.
    TempDir dir;
    const std::string log = testing_support::credits_log(CreditsFilm{block_runs({{2, 1000}}), 10, 100});
    for (const char* reader : {"export", "any log"}) {
        SCOPED_TRACE(reader);
        const std::string fifo = dir.file(std::string(reader) + ".log");
        testing_support::FifoWriter writer(fifo, log);
        testing_support::arm_watchdog(20);
        if (std::string(reader) == "export") {
            const Answer answer = exported_answer(fifo, 11);
            EXPECT_EQ(answer.last_frame, -77);
            EXPECT_EQ(answer.credits_start, -77);
        } else {
            credits::BlockTable table;
            EXPECT_FALSE(credits::detect_end_credits_in_any_log(fifo.c_str(), 11, table).has_value());
        }
        testing_support::disarm_watchdog();
        EXPECT_TRUE(writer.still_waiting()) << "the writer was let into the pipe";
        // Without a writer, nothing waits either.
        const std::string lone = dir.file(std::string(reader) + "-lone.log");
        ASSERT_EQ(mkfifo(lone.c_str(), 0600), 0);
        testing_support::arm_watchdog(20);
        credits::BlockTable table;
        EXPECT_FALSE(credits::detect_end_credits(lone.c_str(), 11, table).has_value());
        testing_support::disarm_watchdog();
    }
}

TEST(CreditsDetector, OddLogs) { testing_support::expect_credits_odd_logs(get_endcredits_pos); }

TEST(CreditsDetector, TailReachesPastTheLast100Bytes) {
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
        testing_support::write_file(
            path, testing_support::credits_header() + testing_support::credits_frame_lines(1, 1524, 1) + last_line);
        const Answer answer = exported_answer(path, 11);
        EXPECT_EQ(answer.last_frame, 1525);
    }
}

// A log cut anywhere, as one still being written or whose writer was
// killed: the last frame is that of the last line the C library's scanf
// still reads as a whole frame line, and the answers are those of the log
// up to it.
TEST(CreditsDetector, LogCutAtEveryByte) {
    TempDir dir;
    const std::string path = dir.file("growing.log");
    const std::string header = testing_support::credits_header();
    const std::string log = testing_support::credits_log({block_runs({{2, 300}}), 7, 10});
    for (std::size_t cut = header.size(); cut <= log.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::string text = log.substr(0, cut);
        std::int32_t expected = 0;
        std::size_t line = header.size();
        while (line < text.size()) {
            std::size_t end = text.find('\n', line);
            if (end == std::string::npos) end = text.size();
            const std::string words = text.substr(line, end - line);
            char label[7][32];
            int numbers[7];
            if (std::sscanf(words.c_str(), "%31s%d: %31s%d, %31s%d, %31s%d, %31s%d, %31s%d, %31s%d", label[0],
                            &numbers[0], label[1], &numbers[1], label[2], &numbers[2], label[3], &numbers[3],
                            label[4], &numbers[4], label[5], &numbers[5], label[6], &numbers[6]) == 14)
                expected = numbers[0];
            line = end + 1;
        }
        testing_support::write_file(path, text);
        const Answer answer = exported_answer(path, 11);
        EXPECT_EQ(answer.last_frame, expected);
        EXPECT_EQ(answer.credits_start, expected);
    }
}

TEST(CreditsDetector, FullTableKeepsWhatFits) {
    TempDir dir;
    const std::string path = dir.file("over.log");
    testing_support::write_file(path, testing_support::credits_header() +
                                          testing_support::credits_frame_lines(1, 2000, 500) +
                                          testing_support::credits_frame_lines(100, 100, 500));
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
        // most; the table gets 59 / 28 + 1 entries, not 80 000 010.
        {"huge last frame in a tiny log", "h h h h h h h h\nf 2000000000: a 1, b 2, c 3, d 4, e 5, f 6\n", 3},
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
    // A directory's stream tells the largest 64-bit position as its length.
    EXPECT_EQ(credits::table_entries(INT_MAX, INT64_MAX), 85899355u);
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

// A log of several MiBs is read in stretches on threads; the blocks, their
// total and their details are those of one reader of the whole log, with
// what lies at each stretch's edge: a line end just before, at or after it,
// a frame line, a line too long to be one, one of one byte less, a NUL, CR
// line ends, and no line end at the log's end.
// The stretches' lines are summed a stretch at a time: the same table,
// details and total as frame by frame, wherever the stretches cut the lines.
TEST(CreditsDetector, LinesSummedAStretchAtATimeAsOneByOne) {
    struct Case {
        const char* name;
        std::vector<credits::FrameLine> lines;
        std::size_t capacity;
    };
    std::vector<credits::FrameLine> shuffled, huge;
    std::uint32_t state = 7;
    for (int i = 0; i < 5000; ++i) {
        state = state * 1664525u + 1013904223u;
        shuffled.push_back({static_cast<std::int32_t>(state >> 20) - 2048, static_cast<std::int32_t>(state >> 8) - (1 << 23)});
    }
    // Past 2^53 a double's sum depends on the order of its terms.
    for (int i = 0; i < (1 << 23); ++i) huge.push_back({1 + i % 24, INT32_MAX - i % 7});
    huge.push_back({25, 1});
    const Case cases[] = {
        {"frames in order, frame 0 first", {{0, 9}, {1, 8}, {25, 7}, {26, 6}, {50, 5}, {51, 4}}, 100},
        {"a close on every line", {{25, 1}, {50, 2}, {-25, 3}, {75, 4}}, 100},
        {"frames out of order, repeated, negative", shuffled, 100000},
        {"the table fills in the middle", shuffled, 20},
        {"sums past 2^53", huge, 100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        credits::BlockTable one, chunked;
        ASSERT_TRUE(one.reserve(c.capacity) && chunked.reserve(c.capacity));
        credits::BlockDetails one_details, chunked_details;
        credits::BlockSums one_sums(one, &one_details), chunked_sums(chunked, &chunked_details);
        bool one_more = true;
        for (const credits::FrameLine& line : c.lines)
            if (!(one_more = one_sums.add(line.frame, line.statistic))) break;
        bool chunked_more = true;
        for (std::size_t at = 0, size = 1; chunked_more && at < c.lines.size(); at += size, size = size * 3 % 1000 + 1) {
            size = std::min(size, c.lines.size() - at);
            chunked_more = chunked_sums.add_lines(c.lines.data() + at, size);
        }
        one_sums.finish();
        chunked_sums.finish();
        EXPECT_EQ(chunked_more, one_more);
        EXPECT_EQ(chunked_sums.total(), one_sums.total());
        EXPECT_EQ(table_values(chunked), table_values(one));
        ASSERT_EQ(chunked_details.blocks().size(), one_details.blocks().size());
        for (std::size_t i = 0; i < one_details.blocks().size(); ++i) {
            const credits::BlockDetail &a = one_details.blocks()[i], &b = chunked_details.blocks()[i];
            EXPECT_EQ(std::vector<double>({double(b.first_frame), double(b.last_frame), double(b.frames), b.sum}),
                      std::vector<double>({double(a.first_frame), double(a.last_frame), double(a.frames), a.sum}))
                << "block " << i;
        }
    }
}

TEST(CreditsDetector, StretchesReadAsOneReaderDoes) {
    TempDir dir;
    const std::vector<std::string> at_edges = {
        testing_support::credits_frame_line(7, 300),
        std::string(credits::LogReader::kBufferSize, ' ') + testing_support::credits_frame_line(8, 300),
        std::string(credits::LogReader::kBufferSize - 1, 'j') + "\n",
        std::string(3 * credits::LogReader::kBufferSize, 'j') + "\n",
        "frame 9: kind 0, quant 3, bytes 1, stat\0 40, mv 8, header 5\n",
        "frame 10: kind 0, quant 3, bytes 1, stat 40, mv 8, header 5\r\n",
        "\n\n\n",
    };
    for (int shift = -1; shift <= 1; ++shift) {
        SCOPED_TRACE("edges " + std::to_string(shift) + " bytes from a line's start");
        std::string text = "words of the header spread\nover two\tlines; ";
        const std::size_t from = text.size() - 1;  // after the eighth word, "lines;"
        std::uint32_t state = 99;
        int frame = 1;
        for (std::size_t edge = 1; edge <= 5; ++edge) {
            const std::size_t at = from + edge * (std::size_t{1} << 20) + static_cast<std::size_t>(shift + 1) - 1;
            while (text.size() + 200 < at) {
                state = state * 1664525u + 1013904223u;
                text += testing_support::credits_frame_line(frame++, static_cast<std::int32_t>(state >> 22));
            }
            text += std::string(at - text.size() - 1, 'x') + "\n";
            text += at_edges[edge % at_edges.size()];
            text += at_edges[(edge + 3) % at_edges.size()];
        }
        text += testing_support::credits_frame_line(frame, 5);
        text.pop_back();
        const std::string path = dir.file("long.log");
        testing_support::write_file(path, text);

        const platform::OwnedFile log = credits::open_log(path.c_str());
        ASSERT_TRUE(log);
        credits::LogReader reader(log.get());
        reader.seek(0);
        reader.skip_words(8);
        ASSERT_EQ(reader.offset(), static_cast<std::int64_t>(from));
        credits::BlockTable one, stretched;
        credits::BlockDetails one_details, stretched_details;
        ASSERT_TRUE(one.reserve(100000) && stretched.reserve(100000));
        const double total = credits::read_blocks(reader, one, &one_details);
        EXPECT_EQ(credits::read_blocks(log.get(), static_cast<std::int64_t>(from), static_cast<std::int64_t>(text.size()),
                                       stretched, &stretched_details),
                  total);
        EXPECT_GT(one.count(), 1000u);
        EXPECT_EQ(table_values(stretched), table_values(one));
        ASSERT_EQ(stretched_details.blocks().size(), one_details.blocks().size());
        for (std::size_t i = 0; i < one_details.blocks().size(); ++i) {
            const credits::BlockDetail &a = one_details.blocks()[i], &b = stretched_details.blocks()[i];
            EXPECT_EQ(std::vector<double>({double(b.first_frame), double(b.last_frame), double(b.frames), b.sum}),
                      std::vector<double>({double(a.first_frame), double(a.last_frame), double(a.frames), a.sum}))
                << "block " << i;
        }
    }
}
