/*
 * Checks how frame lines are read from a per-frame statistics log, first as single lines in memory
 * and then as whole files through LogReader. One table of lines goes through parse_frame_line,
 * through read_common_frame_line on SSE2 builds, and through sscanf as the reference where the two
 * are meant to agree. The file tests write a log into a temporary directory and hand its path to a
 * helper, which opens it, lets the test move the reader on, and then collects frame lines until
 * next_frame_line returns false.
 */
#include "credits/log_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "credits/frame_line_masks.h"
#include "support/credits_fixtures.h"
#include "support/credits_reference.h"
#include "support/files.h"
#include "support/temp_dir.h"

using credits::FrameLine;
using credits::LogReader;
using testing_support::TempDir;

namespace {

// What one sscanf call gave. conversions is its return value: 14 for seven label and number pairs,
// fewer when matching stopped early, and EOF when the line ended before the first conversion. A
// number that was not reached stays zero.
struct ScanfView {
    int conversions;
    int frame;
    int statistic;
};

// What the C library's sscanf makes of the line with the frame-line format.
ScanfView scanf_view(const std::string& line) {
    // Each label buffer has room for the whole line and its terminator, so no label can overrun
    // it, not even the one of 300 characters.
    std::vector<std::vector<char>> words(7, std::vector<char>(line.size() + 1));
    int n[7] = {};
    const int got = std::sscanf(line.c_str(), testing_support::kFrameLineFormat, words[0].data(), &n[0],
                                words[1].data(), &n[1], words[2].data(), &n[2], words[3].data(), &n[3], words[4].data(),
                                &n[4], words[5].data(), &n[5], words[6].data(), &n[6]);
    // The frame is the number of the first pair and the statistic that of the fifth: 26 and 740 in
    // the plain line below.
    return {got, n[0], n[4]};
}

// One line with the verdict expected from each way of reading it. frame and statistic matter only
// where frame_line is true; the refused rows just carry zeros.
struct LineCase {
    const char* name;
    std::string line;
    bool frame_line;
    std::int32_t frame;
    std::int32_t statistic;
    // Whether sscanf reads the line as seven pairs too; it differs where scanf
    // would leave text after the seventh number for its next read, and on
    // numbers outside the 32-bit range, which it does not check.
    bool scanf_agrees;
    // A frame line of the shape that the quick reading takes: fourteen runs
    // of non-blank characters, unsigned numbers of eight digits at most.
    bool common_shape = false;
};

// Accepted lines come first, then refused ones, and the last five are those on which sscanf
// differs. Fourteen runs and short numbers are not enough for common_shape: the row with labels of
// 40 and 300 characters leaves it false, so the quick reading has to decline that line too.
std::vector<LineCase> line_cases() {
    const std::string plain = "frame 26: kind 0, quant 3, bytes 11842, stat 740, mv 806, header 58";
    return {
        {"plain", plain, true, 26, 740, true, true},
        {"tabs", "frame\t26:\tkind\t0,\tquant\t3,\tbytes\t1,\tstat\t740,\tmv\t8,\theader\t5", true, 26, 740, true,
         true},
        {"no optional whitespace", "frame 26:kind 0,quant 3,bytes 1,stat 740,mv 8,header 5", true, 26, 740, true},
        {"whitespace around, CR at the end", " \t" + plain + " \r", true, 26, 740, true, true},
        {"vertical tab and form feed", "frame\v26:\fkind 0, quant 3, bytes 1, stat\v9, mv 8, header 5", true, 26, 9,
         true, true},
        {"signs and leading zeros", "frame +0026: a -1, b 2, c 3, d -00740, e 5, f 6", true, 26, -740, true},
        {"32-bit limits", "f -2147483648: a 1, b 2, c 3, d 2147483647, e 5, f 6", true, -2147483648, 2147483647, true},
        {"labels of any characters", "f,: 1: a:b 1, ,, 2, 3x 3, -- 4, \xc3\xa9 5, # 6", true, 1, 4, true, true},
        {"labels of 40 and 300 characters",
         std::string(40, 'L') + " 7: a 1, b 2, c 3, " + std::string(300, 'S') + " 44, e 5, f 6", true, 7, 44, true},
        {"blank", "", false, 0, 0, true},
        {"whitespace only", " \t\r", false, 0, 0, true},
        {"header words", "# per-frame statistics log written by a generator", false, 0, 0, true},
        {"no gap between label and number", "frame26: kind 0, quant 3, bytes 1, stat 740, mv 8, header 5", false, 0, 0,
         true},
        {"space before the colon", "frame 26 : kind 0, quant 3, bytes 1, stat 740, mv 8, header 5", false, 0, 0, true},
        {"space before a comma", "frame 26: kind 0 , quant 3, bytes 1, stat 740, mv 8, header 5", false, 0, 0, true},
        {"semicolon for the colon", "frame 26; kind 0, quant 3, bytes 1, stat 740, mv 8, header 5", false, 0, 0, true},
        {"six pairs", "frame 26: kind 0, quant 3, bytes 1, stat 740, mv 8", false, 0, 0, true},
        {"last label without number", "frame 26: kind 0, quant 3, bytes 1, stat 740, mv 8, header", false, 0, 0, true},
        {"letters inside a number", "frame 26: kind 0, quant 3, bytes 1, stat 7x40, mv 8, header 5", false, 0, 0, true},
        {"hexadecimal frame number", "frame 0x1A: kind 0, quant 3, bytes 1, stat 7, mv 8, header 5", false, 0, 0, true},
        {"sign without digits", "frame +: kind 0, quant 3, bytes 1, stat 7, mv 8, header 5", false, 0, 0, true},
        {"comma after the seventh number", plain + ",", false, 0, 0, false},
        {"a word after the seventh number", plain + " extra", false, 0, 0, false},
        {"frame number past 32 bits", "frame 2147483648: kind 0, quant 3, bytes 1, stat 7, mv 8, header 5", false, 0, 0,
         false},
        {"statistic below 32 bits", "frame 1: kind 0, quant 3, bytes 1, stat -2147483649, mv 8, header 5", false, 0, 0,
         false},
        {"unused number past 32 bits", "frame 1: kind 0, quant 3, bytes 99999999999, stat 7, mv 8, header 5", false, 0,
         0, false},
    };
}

}  // namespace

TEST(CreditsLogLine, FrameLineFormMatchesScanf) {
    for (const auto& c : line_cases()) {
        SCOPED_TRACE(c.name);
        // No row expects -5, so a frame that is still -5 after a refusal shows that the parser did
        // not write to it.
        FrameLine line{-5, -5};
        const bool read = credits::parse_frame_line(c.line.data(), c.line.data() + c.line.size(), line);
        EXPECT_EQ(read, c.frame_line);
        if (read) {
            EXPECT_EQ(line.frame, c.frame);
            EXPECT_EQ(line.statistic, c.statistic);
        } else {
            EXPECT_EQ(line.frame, -5);
        }
#if defined(__SSE2__)
        // The quick reading takes exactly the frame lines of the common shape.
        FrameLine quick{-5, -5};
        const bool quickly = credits::read_common_frame_line(c.line.data(), c.line.data() + c.line.size(), quick);
        // A refusal by the quick reading does not mean that the line is no frame line. The row
        // with signs and leading zeros is refused here but accepted by parse_frame_line, so a
        // caller needs the full parser as a fallback.
        EXPECT_EQ(quickly, c.common_shape);
        if (quickly) {
            EXPECT_EQ(quick.frame, c.frame);
            EXPECT_EQ(quick.statistic, c.statistic);
        }
#endif
        // On these rows a comparison would fail by design: with a word after the seventh number
        // sscanf still reports all its conversions, while the parser refuses the line.
        if (!c.scanf_agrees) continue;
        const ScanfView view = scanf_view(c.line);
        EXPECT_EQ(view.conversions == 14, c.frame_line) << "sscanf converted " << view.conversions;
        // The numbers are comparable only when both readings got through the whole line; after a
        // partial match sscanf leaves the later ones at zero.
        if (read && view.conversions == 14) {
            EXPECT_EQ(view.frame, line.frame);
            EXPECT_EQ(view.statistic, line.statistic);
        }
    }
}

namespace {

// Every frame line of the log, read after `start` has moved the reader on.
std::vector<FrameLine> all_frame_lines(const std::string& path,
                                       const std::function<void(LogReader&)>& start = {}) {
    std::FILE* file = std::fopen(path.c_str(), "rt");
    // ASSERT_NE needs a function that returns void, so the failure is recorded here and the null
    // check below does the early return.
    EXPECT_NE(file, nullptr);
    std::vector<FrameLine> lines;
    if (file == nullptr) return lines;
    {
        // The inner block ends the reader's life before the file is closed, so the reader never
        // holds a closed FILE.
        LogReader reader(file);
        // An empty std::function throws when called, and the default argument is an empty one.
        if (start) start(reader);
        FrameLine line;
        while (reader.next_frame_line(line)) lines.push_back(line);
    }
    std::fclose(file);
    return lines;
}

// Drops the statistics, for tests that only ask which lines were left after the reader had been
// moved on.
std::vector<std::int32_t> frame_numbers(const std::vector<FrameLine>& lines) {
    std::vector<std::int32_t> frames;
    for (const FrameLine& line : lines) frames.push_back(line.frame);
    return frames;
}

}  // namespace

TEST(CreditsLogReader, ReadsEveryFrameLineWhateverTheBufferCuts) {
    TempDir dir;
    // Lines of changing length over several buffers, so that the buffer's end
    // falls at every place in a line; between them lines that are no frame
    // lines, one of them longer than the whole buffer.
    std::string text;
    std::vector<FrameLine> expected;
    // A thousand characters more than the buffer holds, without a blank or line end, so no single
    // fill can contain the line.
    const std::string long_junk(LogReader::kBufferSize + 1000, 'j');
    for (std::int32_t frame = 1; frame <= 9000; ++frame) {
        testing_support::CreditsLogStyle style;
        // Indents run from 0 to 36 blanks and every third line ends in two characters, so line
        // lengths keep shifting against the buffer size. Frame 40, for example, gets 3 blanks and
        // a plain newline.
        style.indent = std::string(frame % 37, ' ');
        style.line_end = frame % 3 ? "\n" : "\r\n";
        // Evaluated from left to right, giving values from -300 to 699: frame 1 gives 7 - 300 =
        // -293, and frame 200 gives 1400 % 1000 - 300 = 100.
        const std::int32_t statistic = frame * 7 % 1000 - 300;
        text += testing_support::credits_frame_line(frame, statistic, style);
        expected.push_back({frame, statistic});
        if (frame % 1000 == 0) text += "# a comment: 1, 2, 3\n\n";
        if (frame == 4000) text += long_junk + "\n";
        // Nothing is added to expected for this line, although it has the form of a frame line
        // with a very long first label. A reader that took up again in the middle of the line
        // would see a shorter label and report a false frame 5.
        if (frame == 4001) text += long_junk + " 5: a 1, b 2, c 3, d 4, e 5, f 6\n";
    }
    text += "frame 9001: kind 0, quant 3, bytes 1, stat 17, mv 8, header 5";  // no line end
    // The end of the file closes a line as well as a newline does, so the last frame must still be
    // delivered.
    expected.push_back({9001, 17});
    const std::string path = dir.file("log");
    testing_support::write_file(path, text);

    const auto lines = all_frame_lines(path);
    // Stops the test on a count mismatch, since the loop indexes both vectors with the same i.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Fatal on purpose: one lost line shifts all later ones and would otherwise be reported
        // thousands of times.
        ASSERT_EQ(lines[i].frame, expected[i].frame) << "line " << i;
        ASSERT_EQ(lines[i].statistic, expected[i].statistic) << "line " << i;
    }
}

TEST(CreditsLogReader, SkipsWordsAcrossLinesAndStopsAtTheEnd) {
    TempDir dir;
    // Words are counted across line ends and blank lines. Where a frame line follows the eighth
    // word on the same line, the reader stands in mid-line, and the rest must read as a line of
    // its own. With three words where eight are asked for, the skip ends at the end of the file
    // and no frames follow.
    struct Case {
        const char* name;
        std::string text;
        int words;
        std::vector<std::int32_t> frames;  // the frame lines after the skipped words
    } cases[] = {
        {"one header line", "a b c d e f g h\nf 1: a 1, b 2, c 3, d 4, e 5, f 6\n", 8, {1}},
        {"header over lines", "a b\n\nc\td\r\ne f g\n  h\nf 1: a 1, b 2, c 3, d 4, e 5, f 6\n", 8, {1}},
        {"frame line right after the eighth word", "a b c d e f g h f 2: a 1, b 2, c 3, d 4, e 5, f 6\n", 8, {2}},
        {"the words run out", "a b c", 8, {}},
        {"long words",
         std::string(5000, 'w') + " b c d e f g " + std::string(70000, 'h') + "\nf 3: a 1, b 2, c 3, d 4, e 5, f 6",
         8,
         {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("log");
        testing_support::write_file(path, c.text);
        EXPECT_EQ(frame_numbers(all_frame_lines(path, [&](LogReader& reader) { reader.skip_words(c.words); })), c.frames);
    }
}

TEST(CreditsLogReader, SkipPastLineEndStopsAtTheEndOfTheFile) {
    TempDir dir;
    // The skip takes everything up to and including the next newline, even a complete frame line.
    // Where that newline is the last byte, or there is none, nothing is left to read. The last row
    // needs several refills before the end of the file is met.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::int32_t> frames;
    } cases[] = {
        {"line end present", "partial line\nf 4: a 1, b 2, c 3, d 4, e 5, f 6\n", {4}},
        {"no line end at all", "f 4: a 1, b 2, c 3, d 4, e 5, f 6", {}},
        {"line end is the last byte", "f 4: a 1, b 2, c 3, d 4, e 5, f 6\n", {}},
        {"no line end over several buffers", std::string(3 * LogReader::kBufferSize + 7, 'x'), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("log");
        testing_support::write_file(path, c.text);
        EXPECT_EQ(frame_numbers(all_frame_lines(path, [&](LogReader& reader) { reader.skip_past_line_end(); })), c.frames);
    }
}
