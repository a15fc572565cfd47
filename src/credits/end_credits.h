// The end-credits detector over a per-frame statistics log.
//
// The log: eight header words (spread over lines in any way), then one frame
// line per frame (log_reader.h gives the form). The frames are grouped into
// blocks that close at each frame number that is a multiple of 25 other than
// 0; a block's value is 0.04 times the sum of the statistic (the fifth
// number) over its lines, whatever their number. Going back from the 60th
// block before the last, the detector looks for the first place where the
// block values rise above three quarters of the film's mean block value for
// `run length` blocks (3, or 5 when the run selector is 10 or less), with a
// counter that one block at or below the threshold lowers again; the credits
// begin 31 + run length blocks after the block where the counter gets there.
//
// What a log of an unexpected shape gives:
// - No frame line after the first line end of the last 100 bytes (a partial
//   last line, a last line longer than that, no line end there at all): the
//   tail read reaches back further, to the whole log; a log with no frame
//   line after its first line end gives 0 for both answers.
// - More blocks than the table holds: the full pass ends when the table is
//   full, and the answer comes from the blocks kept; `credits_start` is then
//   the last frame number whenever 60 or fewer blocks were kept.
// - The table cannot be reserved: no full pass; both answers are the last
//   frame number.
// - A block value or threshold beyond the 32-bit range is held at its bound.
// - The credits frame is worked out in 64 bits before it is held to the last
//   frame number, so a frame number near the top of the range cannot wrap.
// - The table is sized for the blocks the log can close: no more than the
//   frame lines that fit its length (27 characters and a line end each),
//   so a damaged last line claiming a huge frame number costs no memory.
#ifndef CONVKIT_CREDITS_END_CREDITS_H
#define CONVKIT_CREDITS_END_CREDITS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "credits/block_table.h"
#include "credits/log_reader.h"

namespace credits {

// Everything one detection found out. The exported function hands on two
// fields; the tool draws the rest, with the table's values.
struct Detection {
    std::int32_t run_length = 5;
    bool frame_lines = false;        // the log holds a frame line after its first line end
    std::int32_t last_frame = 0;     // of the log's last frame line; 0 when none
    std::int32_t credits_start = 0;  // the last frame number when no credits are found
    bool table_reserved = false;
    double total = 0;  // sum of the block values before they are rounded
    // The backward scan; it runs only on more than 60 blocks.
    bool scanned = false;
    std::int32_t start_index = 0;  // block count - 60, the first block looked at
    std::int32_t threshold = 0;    // block values above it count toward the run
    std::int32_t run_index = -1;   // block at which the run completed; -1 when none did
};

// 3 for a selector above 10, else 5.
std::int32_t run_length_for(std::int32_t run_selector);

// Entries of the block table: (last frame number / 25) + 10, never below 0,
// and no more than log_length / 28 + 1, a bound on the frame lines that a
// log of `log_length` bytes can hold (no bound when the length is unknown, -1).
std::size_t table_entries(std::int32_t last_frame, std::int64_t log_length);

// The full pass after the header: closes blocks into `table` until the log
// ends or the table is full. Returns the total of the block values.
double read_blocks(LogReader& reader, BlockTable& table);

// The backward scan over the table; reads `run_length`, `last_frame` and
// `total` of `detection` and fills in the rest.
void scan_for_credits(const BlockTable& table, Detection& detection);

// Detects on an open log (a stream opened for reading as text, positioned
// anywhere). The block values are left in `table`.
Detection detect_end_credits(std::FILE* log, std::int32_t run_selector, BlockTable& table);

// Opens the log ("rt"), detects and closes it; nothing when it cannot be opened.
std::optional<Detection> detect_end_credits(const char* log_name, std::int32_t run_selector, BlockTable& table);

}  // namespace credits

#endif
