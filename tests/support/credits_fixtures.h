// Per-frame statistics logs for a film with chosen block values, written the
// way an encoder's first pass writes them: eight header words, then one line
// per frame,
//
//   frame 26: kind 0, quant 3, bytes 11842, stat 740, mv 806, header 58
//
// where the fifth number ("stat") is the figure averaged over blocks of 25
// frames. Block b holds frames 25b+1 to 25b+25, and their statistics sum to
// 25 times the block's chosen value, so the value comes back exactly.
#ifndef CONVKIT_TESTS_SUPPORT_CREDITS_FIXTURES_H
#define CONVKIT_TESTS_SUPPORT_CREDITS_FIXTURES_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// The film: its block values, then a few frames that close no block.
struct CreditsFilm {
    std::vector<std::int32_t> blocks;
    std::int32_t tail_frames = 0;  // frames after the last block; fewer than 25
    std::int32_t tail_statistic = 0;
    bool frame_zero = false;  // a line for frame 0 before frame 1
    std::int32_t frame_zero_statistic = 0;
};

// The layout of the text; the defaults give the plainest log.
struct CreditsLogStyle {
    std::string line_end = "\n";   // "\r\n" for CRLF
    std::string gap = " ";         // between a label and its number
    std::string after_mark = " ";  // after each colon and comma
    std::string indent;            // before each frame line
    int header_lines = 1;          // the eight header words over 1, 2, 4 or 8 lines
    int blank_line_every = 0;      // a blank line after every N-th frame line; 0 for none
    bool final_line_end = true;
    std::int32_t jitter = 0;      // statistics vary by this much around the block value
    std::size_t word_length = 0;  // header words and labels padded to this length; 0 leaves them
};

// Block values as runs of equal values: {{70, 1000}, {30, 100}}.
std::vector<std::int32_t> block_runs(const std::vector<std::pair<int, std::int32_t>>& runs);

// One frame line of the log, with its line end.
std::string credits_frame_line(std::int32_t frame, std::int32_t statistic, const CreditsLogStyle& style = {});

// The header lines of the log.
std::string credits_header(const CreditsLogStyle& style = {});

// The whole log, handed over in pieces of about 1 MiB; for logs of any size.
void write_credits_log(const CreditsFilm& film, const CreditsLogStyle& style,
                       const std::function<void(const std::string&)>& write);

// The whole log as one text, or into a file (binary, so CRLF stays CRLF).
std::string credits_log(const CreditsFilm& film, const CreditsLogStyle& style = {});
void write_credits_log_file(const std::string& path, const CreditsFilm& film, const CreditsLogStyle& style = {});

}  // namespace testing_support

#endif
