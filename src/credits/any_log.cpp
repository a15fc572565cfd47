#include "credits/any_log.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "credits/block_sums.h"
#include "credits/log_reader.h"
#include "credits/log_stretches.h"
#include "platform/large_file.h"

namespace credits {
namespace {

constexpr std::size_t kHeadBytes = 4096;  // of the first line that is no comment
constexpr std::size_t kReorderWindow = 64;
// A table for a log whose length cannot be read: 25 million frames.
constexpr std::size_t kEntriesOfUnknownLength = 1u << 20;

// Frames in display order from frames in coding order: the earliest of the
// last 64 frames read goes on first.
class DisplayOrder {
public:
    DisplayOrder() {
        // One slot more than the window, because push inserts before it removes; the queue then
        // does not reallocate while frames pass through.
        std::vector<EncoderFrame> storage;
        storage.reserve(kReorderWindow + 1);
        waiting_ = Queue(Later{}, std::move(storage));
    }
    // Takes a frame; hands on the earliest when the window is full. False
    // when the consumer wants no more.
    template <typename Consumer>
    bool push(const EncoderFrame& frame, Consumer&& consume) {
        waiting_.push(frame);
        // The first 64 frames are only held. The 65th push hands on the lowest number of the 65,
        // and from then on one frame leaves for each that enters.
        if (waiting_.size() <= kReorderWindow) return true;
        const EncoderFrame earliest = waiting_.top();
        waiting_.pop();
        return consume(earliest);
    }
    template <typename Consumer>
    void flush(Consumer&& consume) {
        while (!waiting_.empty()) {
            const EncoderFrame earliest = waiting_.top();
            waiting_.pop();
            if (!consume(earliest)) return;
        }
    }

private:
    struct Later {
        // priority_queue keeps its greatest element on top, so the reversed comparison puts the
        // lowest frame number there.
        bool operator()(const EncoderFrame& a, const EncoderFrame& b) const { return a.number > b.number; }
    };
    using Queue = std::priority_queue<EncoderFrame, std::vector<EncoderFrame>, Later>;
    Queue waiting_;
};

std::size_t encoder_table_entries(LogKind kind, std::int64_t log_length) {
    if (log_length < 0) return kEntriesOfUnknownLength;
    // Dividing by the shortest possible frame line estimates the frame count from above; the 1
    // covers a remainder. With a shortest line of 20 bytes, a log of 1010 bytes would count as 51
    // lines.
    const std::int64_t lines = log_length / static_cast<std::int64_t>(shortest_frame_line(kind)) + 1;
    return static_cast<std::size_t>(lines / BlockSums::kFramesPerBlock + 10);
}

// Blank and '#' comment lines are passed over whatever their length: x265
// writes every zone of its command line into its "#options:" line. The
// first other line decides.
LogKind recognise_open_log(std::FILE* log) {
    std::string line;
    for (;;) {
        line.clear();
        int c;
        while ((c = std::getc(log)) != EOF && c != '\n')
            if (line.size() < kHeadBytes) line += static_cast<char>(c);
        std::size_t first = 0;
        while (first < line.size() && (line[first] == ' ' || line[first] == '\t' || line[first] == '\r' ||
                                       line[first] == '\v' || line[first] == '\f'))
            ++first;
        if (first < line.size() && line[first] != '#') return recognise_log(line.data(), line.size());
        if (c == EOF) return LogKind::statistics;
    }
}

}  // namespace

Detection detect_end_credits_in_encoder_log(std::FILE* log, LogKind kind, std::int32_t run_selector,
                                            BlockTable& table, BlockDetails* details) {
    Detection detection;
    detection.run_length = run_length_for(run_selector);
    LogReader reader(log);
    reader.seek(0);
    const std::int64_t length = platform::length_by_seeking(log);
    if (!table.reserve(encoder_table_entries(kind, length))) return detection;
    reader.seek(0);
    detection.table_reserved = true;

    BlockSums sums(table, details);
    DisplayOrder order;
    std::int64_t counted = 0, last = -1;
    const auto sum = [&](const EncoderFrame& frame) {
        return sums.add(frame.number, frame.complexity, frame.coded_blocks, frame.skipped_blocks, frame.texture);
    };
    bool more = true;
    const auto take = [&](EncoderFrame frame) {
        if (frame.number < 0) frame.number = counted;
        ++counted;
        last = std::max(last, frame.number);
        return more = order.push(frame, sum);
    };
    // Encoders end every line they write: a last line without its line end
    // is one cut short (a pass still running, a copy cut off), whose figures
    // may be cut too.
    // Each line's frame is its own: a line without the block kinds tells none.
    const auto parse = [kind](LogReader& lines, std::vector<EncoderFrame>& frames) {
        const char* begin;
        const char* end;
        bool ended = true;
        while (lines.next_line(begin, end, ended)) {
            EncoderFrame frame;
            if (ended && parse_encoder_line(kind, begin, end, frame)) frames.push_back(frame);
        }
    };
    if (length >= 0 && worth_stretches(0, length)) {
        for_each_in_stretches<EncoderFrame>(
            log, 0, length, static_cast<std::size_t>(kStretchBytes) / shortest_frame_line(kind) + 1, parse, take);
    } else {
        const char* begin;
        const char* end;
        bool ended = true;
        while (more && reader.next_line(begin, end, ended)) {
            EncoderFrame frame;
            if (ended && parse_encoder_line(kind, begin, end, frame)) take(frame);
        }
    }
    if (more) order.flush(sum);
    sums.finish();

    detection.frame_lines = counted > 0;
    detection.last_frame = static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(last, 0), INT32_MAX));
    detection.credits_start = detection.last_frame;
    detection.total = sums.total();
    scan_for_credits(table, detection);
    return detection;
}

std::optional<LogDetection> detect_end_credits_in_any_log(const char* log_name, std::int32_t run_selector,
                                                          BlockTable& table, BlockDetails* details) {
    const platform::OwnedFile log = open_log(log_name);
    if (!log) return std::nullopt;
    LogDetection result;
    result.kind = recognise_open_log(log.get());
    if (result.kind == LogKind::statistics) {
        result.detection = detect_end_credits(log.get(), run_selector, table, details);
    } else {
        result.detection = detect_end_credits_in_encoder_log(log.get(), result.kind, run_selector, table, details);
    }
    return result;
}

}  // namespace credits
