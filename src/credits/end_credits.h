// The end-credits detector: sums a statistics log's frames into 25-frame
// blocks and finds, near the end, where the block values rise above three
// quarters of their mean for a run of blocks.
#ifndef CONVKIT_CREDITS_END_CREDITS_H
#define CONVKIT_CREDITS_END_CREDITS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "credits/block_details.h"
#include "credits/block_table.h"
#include "credits/log_reader.h"
#include "platform/owned_file.h"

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
// ends or the table is full. Returns the total of the block values. The
// blocks go to `details` too when it is given.
double read_blocks(LogReader& reader, BlockTable& table, BlockDetails* details = nullptr);
// The same pass over the lines from byte `from` to `length` of `log`, read
// in stretches on threads (log_stretches.h); the same blocks and total.
double read_blocks(std::FILE* log, std::int64_t from, std::int64_t length, BlockTable& table,
                   BlockDetails* details = nullptr);

// The backward scan over the table; reads `run_length`, `last_frame` and
// `total` of `detection` and fills in the rest.
void scan_for_credits(const BlockTable& table, Detection& detection);

// Detects on an open log (a stream opened for reading as text, positioned
// anywhere). The block values are left in `table`, and in `details` when given.
Detection detect_end_credits(std::FILE* log, std::int32_t run_selector, BlockTable& table,
                             BlockDetails* details = nullptr);

// Opens a log for reading as text ("rt"), at its start. Null when it cannot
// be opened, and when it is no regular file of a length that can be read (a
// folder, a device, a pipe), as the tail is found from the length.
platform::OwnedFile open_log(const char* log_name);

// Opens the log (open_log), detects and closes it; nothing when it cannot be
// opened.
std::optional<Detection> detect_end_credits(const char* log_name, std::int32_t run_selector, BlockTable& table);

}  // namespace credits

#endif
