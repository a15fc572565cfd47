#include "credits/log_reader.h"

#include <cstring>

#include "platform/large_file.h"

namespace credits {
namespace {

// Whitespace inside a line: what the C library's isspace gives in the "C"
// locale, without the line end.
inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
inline bool is_space(char c) { return c == '\n' || is_blank(c); }

const char* skip_blanks(const char* p, const char* end) {
    while (p != end && is_blank(*p)) ++p;
    return p;
}

// An optional sign and at least one digit, the value within 32-bit signed.
// Returns the position after the digits, or nullptr.
const char* read_number(const char* p, const char* end, std::int32_t& value) {
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    const char* digits = p;
    while (p != end && static_cast<unsigned char>(*p - '0') <= 9) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > limit) return nullptr;
        ++p;
    }
    if (p == digits) return nullptr;
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return p;
}

// Optional whitespace, a label word, whitespace, a number. Returns the
// position after the number, or nullptr.
const char* read_pair(const char* p, const char* end, std::int32_t& value) {
    p = skip_blanks(p, end);
    const char* word = p;
    while (p != end && !is_blank(*p)) ++p;
    if (p == word || p == end) return nullptr;
    return read_number(skip_blanks(p, end), end, value);
}

}  // namespace

bool parse_frame_line(const char* begin, const char* end, FrameLine& line) {
    std::int32_t numbers[7];
    const char* p = read_pair(begin, end, numbers[0]);
    if (p == nullptr || p == end || *p != ':') return false;
    ++p;
    for (int i = 1; i < 7; ++i) {
        p = read_pair(p, end, numbers[i]);
        if (p == nullptr) return false;
        if (i < 6) {
            if (p == end || *p != ',') return false;
            ++p;
        }
    }
    if (skip_blanks(p, end) != end) return false;
    line.frame = numbers[0];
    line.statistic = numbers[4];
    return true;
}

bool LogReader::seek(std::int64_t offset) {
    begin_ = end_ = 0;
    at_end_ = false;
    return platform::seek64(file_, offset, SEEK_SET) == 0;
}

bool LogReader::refill() {
    if (at_end_) return false;
    if (begin_ != 0) {
        std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == kBufferSize) return false;
    const std::size_t got = std::fread(buffer_ + end_, 1, kBufferSize - end_, file_);
    if (got == 0) {
        at_end_ = true;
        return false;
    }
    end_ += got;
    return true;
}

void LogReader::skip_past_line_end() {
    for (;;) {
        const void* line_end = std::memchr(buffer_ + begin_, '\n', end_ - begin_);
        if (line_end != nullptr) {
            begin_ = static_cast<std::size_t>(static_cast<const char*>(line_end) - buffer_) + 1;
            return;
        }
        begin_ = end_ = 0;
        if (!refill()) return;
    }
}

bool LogReader::skip_run(bool space) {
    for (;;) {
        while (begin_ != end_ && is_space(buffer_[begin_]) == space) ++begin_;
        if (begin_ != end_) return true;
        begin_ = end_ = 0;
        if (!refill()) return false;
    }
}

void LogReader::skip_words(int count) {
    // Whitespace before each word, line ends included, then the word.
    for (int word = 0; word < count; ++word)
        if (!skip_run(true) || !skip_run(false)) return;
}

bool LogReader::next_frame_line(FrameLine& line) {
    for (;;) {
        const char* start = buffer_ + begin_;
        const void* found = std::memchr(start, '\n', end_ - begin_);
        if (found != nullptr) {
            const char* line_end = static_cast<const char*>(found);
            begin_ = static_cast<std::size_t>(line_end - buffer_) + 1;
            if (parse_frame_line(start, line_end, line)) return true;
            continue;
        }
        if (!at_end_) {
            if (begin_ == 0 && end_ == kBufferSize) {
                // A line longer than the whole buffer: not a frame line.
                begin_ = end_ = 0;
                skip_past_line_end();
            } else {
                refill();
            }
            continue;
        }
        // The last line, without a line end.
        if (begin_ == end_) return false;
        begin_ = end_;
        return parse_frame_line(start, buffer_ + end_, line);
    }
}

}  // namespace credits
