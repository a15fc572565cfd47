// SubRip files as their writers leave them, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/text/srt_reader.h"

namespace {

// One millisecond in the units of a cue's times, which are 100 ns long; 1000 * kMs is one second.
constexpr std::int64_t kMs = 10000;

TEST(SrtReader, ReadsTheShapesWritersLeave) {
    struct Row {
        const char* what;
        std::string text;
        std::vector<formats::text::Cue> cues;
    };
    // What the rows settle: lines within a cue are joined by CR LF even where the file has LF
    // alone; cues come out sorted by start, not in file order or by their numbers; the number line
    // may be missing; what follows the end time on its line is ignored; and a cue without text is
    // kept with an empty one. An empty file succeeds with no cues.
    const std::vector<Row> rows = {
        {"LF, two cues", "1\n00:00:01,000 --> 00:00:02,500\nOne\n\n2\n00:00:03,000 --> 00:00:04,000\nTwo\nlines\n",
         {{1000 * kMs, 2500 * kMs, "One"}, {3000 * kMs, 4000 * kMs, "Two\r\nlines"}}},
        {"CR LF, a byte order mark, no blank line at the end",
         "\xEF\xBB\xBF" "1\r\n00:00:00,000 --> 00:00:00,001\r\nÀ — ½\r\n",
         {{0, 1 * kMs, "À — ½"}}},
        {"dots, positions, extra blank lines, no numbers",
         "\n\n00:01:00.250 --> 00:01:01.000 X1:10 X2:20\nA\n\n\n\n10:00:00,000-->10:00:01,000\nB\n",
         {{60250 * kMs, 61000 * kMs, "A"}, {36000000 * kMs, 36001000 * kMs, "B"}}},
        {"out of order", "2\n00:00:05,000 --> 00:00:06,000\nLate\n\n1\n00:00:01,000 --> 00:00:02,000\nEarly\n",
         {{1000 * kMs, 2000 * kMs, "Early"}, {5000 * kMs, 6000 * kMs, "Late"}}},
        {"a cue without text", "1\n00:00:01,000 --> 00:00:02,000\n\n", {{1000 * kMs, 2000 * kMs, ""}}},
        {"empty", "", {}},
    };
    for (const Row& row : rows) {
        std::vector<formats::text::Cue> cues;
        std::string error;
        ASSERT_TRUE(formats::text::read_srt(row.text, cues, error)) << row.what << ": " << error;
        // Fatal, because the loop below indexes both lists by the size of one.
        ASSERT_EQ(cues.size(), row.cues.size()) << row.what;
        for (std::size_t i = 0; i < cues.size(); ++i) {
            EXPECT_EQ(cues[i].start, row.cues[i].start) << row.what;
            EXPECT_EQ(cues[i].end, row.cues[i].end) << row.what;
            EXPECT_EQ(cues[i].text, row.cues[i].text) << row.what;
        }
    }
}

TEST(SrtReader, RefusesWhatIsNoSubRip) {
    struct Row {
        std::string text;
        const char* error;
    };
    // Each row breaks one rule: no arrow, an end before its start, 61 minutes, 99 minutes and
    // seconds, four digits of milliseconds, a short arrow, and bytes that are not valid UTF-8.
    // Only a piece of the message is compared, so its remaining words may change.
    for (const Row& row : {Row{"1\nhello\n", "line 2 of the subtitles is no time line"},
                           Row{"1\n00:00:02,000 --> 00:00:01,000\nx\n", "line 2 of the subtitles ends before it starts"},
                           Row{"1\n00:61:00,000 --> 00:62:00,000\nx\n", "line 2 of the subtitles holds a time past"},
                           Row{"1\n99:99:99,000 --> 99:99:99,500\nx\n", "time past the clock's range"},
                           Row{"1\n00:00:01,000 --> 00:00:01,1000\nx\n", "time past the clock's range"},
                           Row{"1\n00:00:01,000 -> 00:00:02,000\nx\n", "no time line"},
                           Row{"1\n00:00:01,000 --> 00:00:02,000\n\xE9t\xE9\n", "not UTF-8"}}) {
        std::vector<formats::text::Cue> cues;
        std::string error;
        EXPECT_FALSE(formats::text::read_srt(row.text, cues, error)) << row.text;
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
}

// Given a list for them, the blocks that are no cue are left out, each
// named by its line, and the cues around them kept; a file of no cue at
// all is still refused.
TEST(SrtReader, LeavesOutTheBlocksThatAreNoCue) {
    const std::string text =
        "1\n00:00:01,000 --> 00:00:02,000\nOne\n\n"
        "2\n00:00:0x,000 --> 00:00:03,000\nBad time\nand more\n\n"
        "3\n00:00:05,000 --> 00:00:04,000\nBackwards\n\n"
        "just text\n\n"
        "5\n00:00:06,000 --> 00:00:07,000\nSix\n";
    std::vector<formats::text::Cue> cues;
    std::vector<std::string> skipped;
    std::string error;
    ASSERT_TRUE(formats::text::read_srt(text, cues, error, &skipped)) << error;
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].text, "One");
    EXPECT_EQ(cues[1].text, "Six");
    // One message for each block: the two text lines under the bad time are passed over with it
    // and not reported as further errors.
    EXPECT_EQ(skipped, (std::vector<std::string>{
                           "line 6 of the subtitles is no time line (00:00:01,000 --> 00:00:02,000); that cue is left out",
                           "line 11 of the subtitles ends before it starts; that cue is left out",
                           "line 14 of the subtitles is no time line (00:00:01,000 --> 00:00:02,000); that cue is left out"}));
    // Emptied so that the refused file below does not start with the messages of the text before.
    skipped.clear();
    EXPECT_FALSE(formats::text::read_srt("1\nhello\n\n2\nworld\n", cues, error, &skipped));
    EXPECT_EQ(error, "line 2 of the subtitles is no time line (00:00:01,000 --> 00:00:02,000), and the file holds no cue");
    // Bytes that are not UTF-8 refuse the file even when a list for skipped blocks is given.
    EXPECT_FALSE(formats::text::read_srt("1\n00:00:01,000 --> 00:00:02,000\n\xE9t\xE9\n", cues, error, &skipped));
    EXPECT_NE(error.find("not UTF-8"), std::string::npos) << error;
}

}  // namespace
