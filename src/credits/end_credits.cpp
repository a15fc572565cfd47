#include "credits/end_credits.h"

#include "credits/block_sums.h"
#include "credits/log_stretches.h"
#include "credits/saturate.h"
#include "platform/file_kind.h"
#include "platform/large_file.h"

namespace credits {
namespace {

constexpr std::int32_t kFramesPerBlock = BlockSums::kFramesPerBlock;
constexpr std::int32_t kExtraEntries = 10;
constexpr std::int32_t kBlocksNotScanned = 60;
// The credits begin (run length + 31) blocks after the block where the run completes.
constexpr std::int32_t kCreditsOffset = 31;
constexpr std::int64_t kTailBytes = 100;
constexpr int kHeaderWords = 8;
// The shortest frame line, "a 0:b 0,c 0,d 0,e 0,f 0,g 0", and its line end.
constexpr std::int64_t kShortestFrameLine = 27 + 1;

// The frame number of the log's last frame line. It is looked for after the
// first line end of the last 100 bytes; while there is none there (a log
// still being written ends in a partial line), from twice as far back, up to
// the whole log, whose first line is passed over like any window's. Each
// window reads on to the end, so the search reads at most about twice the
// bytes between the end and the line it finds. Nothing when there is no frame
// line after the first line end.
std::optional<std::int32_t> read_last_frame(LogReader& reader, std::int64_t log_length) {
    for (std::int64_t window = kTailBytes;; window *= 2) {
        const std::int64_t start = log_length > window ? log_length - window : 0;
        reader.seek(start);
        reader.skip_past_line_end();
        std::optional<std::int32_t> last;
        FrameLine line;
        while (reader.next_frame_line(line)) last = line.frame;
        if (last || start == 0) return last;
    }
}

}  // namespace

std::int32_t run_length_for(std::int32_t run_selector) { return run_selector > 10 ? 3 : 5; }

std::size_t table_entries(std::int32_t last_frame, std::int64_t log_length) {
    std::int64_t entries = static_cast<std::int64_t>(last_frame / kFramesPerBlock) + kExtraEntries;
    if (log_length >= 0) {
        // (length + 1) / 28 at most; written so that no length can overflow it.
        const std::int64_t lines_that_fit = log_length / kShortestFrameLine + 1;
        if (entries > lines_that_fit) entries = lines_that_fit;
    }
    return entries > 0 ? static_cast<std::size_t>(entries) : 0;
}

double read_blocks(LogReader& reader, BlockTable& table, BlockDetails* details) {
    BlockSums sums(table, details);
    FrameLine line;
    while (reader.next_frame_line(line))
        if (!sums.add(line.frame, line.statistic)) break;
    sums.finish();
    return sums.total();
}

double read_blocks(std::FILE* log, std::int64_t from, std::int64_t length, BlockTable& table, BlockDetails* details) {
    BlockSums sums(table, details);
    // A stretch holds a line that begins before it and the frame lines that
    // begin in it, each at least the shortest frame line long.
    // The stretches' lines are summed a stretch at a time: the sums are the
    // one part that runs in order, on the caller's thread alone.
    for_each_stretch<FrameLine>(
        log, from, length, static_cast<std::size_t>(kStretchBytes / kShortestFrameLine + 1),
        [](LogReader& reader, std::vector<FrameLine>& lines) {
            // Read in place: a line read into a local and copied on is
            // loaded whole from the two halves just stored, which the core
            // cannot forward.
            for (;;) {
                lines.emplace_back();
                if (!reader.next_frame_line(lines.back())) break;
            }
            lines.pop_back();
        },
        [&](const std::vector<FrameLine>& lines) { return sums.add_lines(lines.data(), lines.size()); });
    sums.finish();
    return sums.total();
}

void scan_for_credits(const BlockTable& table, Detection& detection) {
    const std::int64_t count = static_cast<std::int64_t>(table.count());
    const std::int64_t start = count - kBlocksNotScanned;
    if (start <= 0) return;
    detection.scanned = true;
    detection.start_index = static_cast<std::int32_t>(start);
    detection.threshold = saturate_to_int32(0.75 * (detection.total / static_cast<double>(count)));
    std::int32_t run = 0;
    for (std::int64_t i = start; i >= 1; --i) {
        if (table[static_cast<std::size_t>(i)] > detection.threshold) {
            ++run;
        } else if (run > 0) {
            --run;
        }
        if (run != detection.run_length) continue;
        detection.run_index = static_cast<std::int32_t>(i);
        const std::int64_t start_frame = (i + detection.run_length + kCreditsOffset) * kFramesPerBlock;
        detection.credits_start =
            start_frame > detection.last_frame ? detection.last_frame : static_cast<std::int32_t>(start_frame);
        return;
    }
}

Detection detect_end_credits(std::FILE* log, std::int32_t run_selector, BlockTable& table, BlockDetails* details) {
    Detection detection;
    detection.run_length = run_length_for(run_selector);
    LogReader reader(log);
    const std::int64_t length = platform::length_by_seeking(log);
    const std::optional<std::int32_t> last_frame = read_last_frame(reader, length);
    detection.frame_lines = last_frame.has_value();
    detection.last_frame = last_frame.value_or(0);
    detection.credits_start = detection.last_frame;

    reader.seek(0);
    if (!table.reserve(table_entries(detection.last_frame, length))) return detection;
    detection.table_reserved = true;
    reader.skip_words(kHeaderWords);
    detection.total = worth_stretches(reader.offset(), length)
                          ? read_blocks(log, reader.offset(), length, table, details)
                          : read_blocks(reader, table, details);
    scan_for_credits(table, detection);
    return detection;
}

platform::OwnedFile open_log(const char* log_name) {
    // The tail is found from the log's length, which only a regular file
    // has: a folder, a device or a pipe is a log that cannot be opened, and
    // a FIFO is not even opened, which would wait for a writer.
    platform::OwnedFile log(platform::open_for_reading(log_name, "rt"));
    if (!log) return log;
    if (platform::file_kind(log.get()) != platform::FileKind::regular || platform::length_by_seeking(log.get()) < 0 ||
        platform::seek64(log.get(), 0, SEEK_SET) != 0)
        log.reset();
    return log;
}

std::optional<Detection> detect_end_credits(const char* log_name, std::int32_t run_selector, BlockTable& table) {
    const platform::OwnedFile log = open_log(log_name);
    if (!log) return std::nullopt;
    return detect_end_credits(log.get(), run_selector, table);
}

}  // namespace credits
