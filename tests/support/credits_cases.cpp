#include "support/credits_cases.h"

#include <utility>

namespace testing_support {
namespace {

// Alternating values over blocks first_index.., `even` on even indexes.
std::vector<std::int32_t> alternating(int count, std::int32_t even, std::int32_t odd, int first_index) {
    std::vector<std::int32_t> values;
    for (int i = 0; i < count; ++i) values.push_back((first_index + i) % 2 == 0 ? even : odd);
    return values;
}

std::vector<std::int32_t> joined(const std::vector<std::vector<std::int32_t>>& parts) {
    std::vector<std::int32_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

CreditsFilm film(std::vector<std::int32_t> blocks, std::int32_t tail_frames = 0, std::int32_t tail_statistic = 0) {
    CreditsFilm f;
    f.blocks = std::move(blocks);
    f.tail_frames = tail_frames;
    f.tail_statistic = tail_statistic;
    return f;
}

CreditsLogStyle with_words(std::size_t length) {
    CreditsLogStyle style;
    style.word_length = length;
    return style;
}

}  // namespace

std::string credits_frame_lines(std::int32_t first, std::int32_t last, std::int32_t statistic) {
    std::string text;
    for (std::int32_t f = first; f <= last; ++f) text += credits_frame_line(f, statistic);
    return text;
}

// Each answer: threshold = 0.75 x total / count, truncated; the scan runs from
// count - 60 down to 1; credits = (i + run + 31) x 25 at the block i where
// the counter reaches the run length (3 for a selector above 10, else 5).
std::vector<CreditsFilmCase> credits_film_cases() {
    CreditsLogStyle jittery;
    jittery.jitter = 90;
    const auto noisy = joined({block_runs({{20, 1200}}), alternating(40, 301, 300, 20), block_runs({{40, 100}})});
    const auto broken = block_runs({{36, 1000}, {1, 100}, {2, 1000}, {61, 100}});
    std::vector<CreditsFilmCase> cases;
    auto add = [&](const char* name, const CreditsFilm& f, const CreditsLogStyle& style, int run_selector,
                   long last_frame, long credits_start) {
        cases.push_back(CreditsFilmCase{name, f, style, run_selector, last_frame, credits_start});
    };
    // The worked examples as logs: 100 blocks and frames 2501..2510.
    add("worked example 1", film(block_runs({{70, 1000}, {30, 100}}), 10, 100), {}, 11, 2510, 1800);
    add("worked example 2", film(block_runs({{30, 1000}, {70, 100}}), 10, 100), {}, 20, 2510, 1525);
    add("worked example 2, run of 5", film(block_runs({{30, 1000}, {70, 100}}), 10, 100), {}, 10, 2510, 1525);
    // Bright film, dark credits from block 200 of 300: total 175 000,
    // threshold 437 (437.5); 240..200 below, the run ends at 197 (run 3)
    // or 195 (run 5): (197 + 34) x 25 = (195 + 36) x 25 = 5775.
    add("bright film, dark credits", film(block_runs({{200, 800}, {100, 150}})), jittery, 11, 7500, 5775);
    add("bright film, dark credits, run of 5", film(block_runs({{200, 800}, {100, 150}})), jittery, 3, 7500, 5775);
    // Dark film, brighter credits: total 142 600, threshold 356 (356.5);
    // block 240 and the two before it are above: (238 + 34) x 25 = 6800.
    add("dark film, brighter credits", film(block_runs({{200, 213}, {100, 1000}}), 7, 5000), jittery, 12, 7507, 6800);
    // Noise on the threshold: 20 x 1200, then 301 and 300 alternating over
    // blocks 20..59, then 40 x 100: total 40 020, threshold 300 (300.15).
    // 300 is not above it, so from 40 the counter goes 1, 0, 1, 0 ... and
    // reaches 3 only at 18 (run 3) or 5 at 16 (run 5): 1300 both.
    add("noise around the threshold", film(noisy, 3, 50), {}, 11, 2503, 1300);
    add("noise around the threshold, run of 5", film(noisy, 3, 50), {}, 10, 2503, 1300);
    // A run broken by one block: above are 0..35, 37, 38 (1000), below 36
    // and 39..99 (100); total 44 200, threshold 331 (331.5). From 40 the
    // counter goes 0, 0, 1, 2, 1 (block 36), 2, 3 at block 34: 1700. A
    // run of 5 goes on to 4, 5 at block 32: (32 + 36) x 25 = 1700.
    add("run broken by one block", film(broken), {}, 11, 2500, 1700);
    add("run broken by one block, run of 5", film(broken), {}, 10, 2500, 1700);
    // Credits shorter than the 59 blocks never looked at: the run ends as
    // soon as it can, (290 - 28) x 25 = 6550.
    add("credits shorter than the unscanned end", film(block_runs({{250, 900}, {40, 120}})), {}, 11, 7250, 6550);
    // Blocks 0..2 bright, the rest dark: the counter gets to 2 at block 1
    // and block 0 is never looked at, so no credits are found.
    add("only blocks 0 to 2 above", film(block_runs({{3, 100000}, {197, 100}})), {}, 11, 5000, 5000);
    // 60 blocks: no scan. 61 blocks: only block 1 is looked at.
    add("60 blocks", film(block_runs({{60, 500}})), {}, 11, 1500, 1500);
    add("61 blocks", film(block_runs({{61, 1000}})), {}, 11, 1525, 1525);
    add("61 blocks, run of 5", film(block_runs({{61, 1000}})), {}, 1, 1525, 1525);
    return cases;
}

std::vector<CreditsLogStyle> credits_layouts() {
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
    return styles;
}

std::vector<CreditsOddLog> credits_odd_logs() {
    const CreditsFilm example{block_runs({{70, 1000}, {30, 100}}), 10, 100};
    const CreditsFilm example_but_last{block_runs({{70, 1000}, {30, 100}}), 9, 100};
    const std::string header = credits_header();
    // Long words everywhere but in the last line, which the tail must find.
    const std::string long_words = credits_log(example_but_last, with_words(40)) + credits_frame_line(2510, 100);
    const std::string longer_words = credits_log(example_but_last, with_words(300)) + credits_frame_line(2510, 100);
    // Worked example 1 with lines of every wrong shape between its frame lines.
    std::string noisy = header;
    {
        const std::string junk[] = {"# comment\n",
                                    "frame 12 : kind 0, quant 3, bytes 1, stat 9, mv 8, header 5\n",
                                    "frame 13: kind 0, quant 3\n",
                                    "\n",
                                    "frame\n",
                                    std::string(70000, ' ') + "x\n",
                                    "frame 25: kind 0, quant 3, bytes 1, stat 9, mv 8, header 5 tail\n"};
        const std::string lines = credits_log(example).substr(header.size());
        std::size_t at = 0, j = 0;
        while (at < lines.size()) {
            const std::size_t end = lines.find('\n', at) + 1;
            noisy += lines.substr(at, end - at);
            if (at % 7 == 0) noisy += junk[j++ % 7];
            at = end;
        }
    }
    std::string repeated_25 = header;
    for (int i = 0; i < 100; ++i) repeated_25 += credits_frame_line(25, 500);
    return {
        {"wrong lines between the frame lines", noisy, 2510, 1800},
        {"labels and header words of 40 characters", long_words, 2510, 1800},
        {"labels and header words of 300 characters", longer_words, 2510, 1800},
        // A last line longer than 100 bytes: no line end before it in the
        // last 100, so the tail read reaches further back.
        {"last line of about 130 bytes", credits_log(example, with_words(12)), 2510, 1800},
        {"last line of about 330 bytes", credits_log(example, with_words(40)), 2510, 1800},
        {"no line end at all", "frame 5: a 1, b 2, c 3, d 4, e 5, f 6", 0, 0},
        {"nothing but a word", std::string(1 << 20, 'w'), 0, 0},
        {"empty", "", 0, 0},
        // More blocks than the table holds. The tail says 100 (14 entries)
        // after 80 blocks; then 100 lines of frame 25 with the tail saying 25
        // (11 entries). Each keeps what fits: no scan.
        {"frame numbers past the last line's",
         header + credits_frame_lines(1, 2000, 500) + credits_frame_lines(100, 100, 500), 100, 100},
        {"a multiple of 25 repeated", repeated_25, 25, 25},
        // A negative last frame number leaves no room at all: -300/25 + 10 < 0.
        {"negative last frame", header + credits_frame_lines(1, 2000, 500) + credits_frame_lines(-300, -300, 1), -300,
         -300},
    };
}

}  // namespace testing_support
