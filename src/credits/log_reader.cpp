#include "credits/log_reader.h"

#include <cstring>
#include <initializer_list>

#include "credits/digits.h"
#include "credits/frame_line_masks.h"
#include "platform/large_file.h"

namespace credits {
namespace {

// What a reader that stops reads past its stop at first, for the line that
// crosses it: frame lines are some 70 characters.
constexpr std::int64_t kPastStop = 4096;

// Whitespace inside a line: what the C library's isspace gives in the "C"
// locale, without the line end.
struct BlankTable {
    bool blank[256] = {};
    constexpr BlankTable() {
        for (unsigned char c : {' ', '\t', '\r', '\v', '\f'}) blank[c] = true;
    }
};
constexpr BlankTable kBlanks;

inline bool is_blank(char c) { return kBlanks.blank[static_cast<unsigned char>(c)]; }
inline bool is_space(char c) { return c == '\n' || is_blank(c); }

[[gnu::always_inline]] inline const char* skip_blanks(const char* p, const char* end) {
    while (p != end && is_blank(*p)) ++p;
    return p;
}

// The hot loops look at eight characters at a time where the line has eight
// left: most labels and numbers then take one step with no branch that
// depends on their length (load8).

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The high bit of each byte of `word` that is below `n` (n at most 128),
// exactly: no carry crosses from one byte to the next.
std::uint64_t bytes_below(std::uint64_t word, unsigned n) {
    return ~(((word & ~kHighBits) + (0x80 - n) * kOnes) | word) & kHighBits;
}

int first_marked_byte(std::uint64_t marks) { return __builtin_ctzll(marks) / 8; }

// The end of the word that starts at p: the next blank or the line's end.
[[gnu::always_inline]] inline const char* skip_word(const char* p, const char* end) {
    while (end - p >= 8) {
        // Every blank is at most 0x20; a control character that is not a
        // blank only makes the step stop short.
        const std::uint64_t marks = bytes_below(load8(p), 0x21);
        if (marks == 0) {
            p += 8;
            continue;
        }
        p += first_marked_byte(marks);
        if (is_blank(*p)) return p;
        ++p;
    }
    while (p != end && !is_blank(*p)) ++p;
    return p;
}

// An optional sign and at least one digit, the value within 32-bit signed;
// the value is stored when `value` is not null. Returns the position after
// the digits, or nullptr.
[[gnu::always_inline]] inline const char* read_number(const char* p, const char* end, std::int32_t* value) {
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    if (end - p >= 8) {
        const std::uint64_t word = load8(p);
        const std::uint64_t not_digits = bytes_below(word, '0') | (~bytes_below(word, '9' + 1) & kHighBits);
        if (not_digits != 0) {
            // Fewer than eight digits: always within range.
            const int count = first_marked_byte(not_digits);
            if (count == 0) return nullptr;
            if (value != nullptr) {
                const std::int64_t magnitude = value_of_digits(word, count);
                *value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
            }
            return p + count;
        }
    }
    // Eight digits or more (leading zeros are allowed), or the line's end near.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    const char* digits = p;
    while (p != end && static_cast<unsigned char>(*p - '0') <= 9) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > limit) return nullptr;
        ++p;
    }
    if (p == digits) return nullptr;
    if (value != nullptr) *value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return p;
}

// Optional whitespace, a label word, whitespace, a number, and then `mark`
// directly after the number (none for the last pair). Returns the position
// after them, or nullptr.
[[gnu::always_inline]] inline const char* read_pair(const char* p, const char* end, char mark, std::int32_t* value) {
    p = skip_blanks(p, end);
    const char* word = p;
    p = skip_word(p, end);
    if (p == word || p == end) return nullptr;
    p = read_number(skip_blanks(p, end), end, value);
    if (p == nullptr || mark == '\0') return p;
    if (p == end || *p != mark) return nullptr;
    return p + 1;
}

// The full reading of a frame line.
bool read_any_frame_line(const char* begin, const char* end, FrameLine& line) {
    // Written out pair by pair, so that each is compiled for its own mark and
    // only the two numbers that are used are worked out.
    FrameLine read;
    const char* p = read_pair(begin, end, ':', &read.frame);
    if (p != nullptr) p = read_pair(p, end, ',', nullptr);
    if (p != nullptr) p = read_pair(p, end, ',', nullptr);
    if (p != nullptr) p = read_pair(p, end, ',', nullptr);
    if (p != nullptr) p = read_pair(p, end, ',', &read.statistic);
    if (p != nullptr) p = read_pair(p, end, ',', nullptr);
    if (p != nullptr) p = read_pair(p, end, '\0', nullptr);
    if (p == nullptr || skip_blanks(p, end) != end) return false;
    line = read;
    return true;
}

}  // namespace

bool parse_frame_line(const char* begin, const char* end, FrameLine& line) {
    return read_common_frame_line(begin, end, line) || read_any_frame_line(begin, end, line);
}

bool LogReader::seek(std::int64_t offset) {
    begin_ = end_ = 0;
    masks_.marked = 0;
    at_end_ = false;
    buffer_at_ = offset;
    return by_position_ || platform::seek64(file_, offset, SEEK_SET) == 0;
}

void LogReader::drop_buffered() {
    buffer_at_ += static_cast<std::int64_t>(end_);
    begin_ = end_ = 0;
}

bool LogReader::refill() {
    if (at_end_) return false;
    masks_.marked = 0;  // the data moves or grows
    if (begin_ != 0) {
        std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
        buffer_at_ += static_cast<std::int64_t>(begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == kBufferSize) return false;
    const std::int64_t read_from = buffer_at_ + static_cast<std::int64_t>(end_);
    std::size_t want = kBufferSize - end_;
    // A reader that stops needs the bytes before its stop and then only the
    // rest of the line that crosses it: a little past the stop first, all the
    // room only for a line longer than that. A stretch's reader would
    // otherwise read and mark most of a buffer of the next stretch's lines.
    if (stop_ != INT64_MAX && read_from < stop_ && stop_ - read_from + kPastStop < static_cast<std::int64_t>(want))
        want = static_cast<std::size_t>(stop_ - read_from + kPastStop);
    const std::size_t got = by_position_ ? platform::read_at(file_, read_from, buffer_ + end_, want)
                                         : std::fread(buffer_ + end_, 1, want, file_);
    if (got == 0) {
        at_end_ = true;
        return false;
    }
    end_ += got;
    return true;
}

bool LogReader::read_on() {
    if (at_end_) return false;
    if (begin_ == 0 && end_ == kBufferSize) {
        // A line longer than the whole buffer: passed over, no line to read.
        drop_buffered();
        skip_past_line_end();
    } else {
        refill();
    }
    return true;
}

void LogReader::skip_past_line_end() {
    for (;;) {
        const void* line_end = std::memchr(buffer_ + begin_, '\n', end_ - begin_);
        if (line_end != nullptr) {
            begin_ = static_cast<std::size_t>(static_cast<const char*>(line_end) - buffer_) + 1;
            return;
        }
        drop_buffered();
        if (!refill()) return;
    }
}

bool LogReader::skip_run(bool space) {
    for (;;) {
        while (begin_ != end_ && is_space(buffer_[begin_]) == space) ++begin_;
        if (begin_ != end_) return true;
        drop_buffered();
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
        if (stopped()) return false;
        if (masks_.marked != end_) mark_buffer(buffer_, end_, masks_);
        const std::size_t line_end = next_line_end(masks_, buffer_, begin_, end_);
        if (line_end != end_) {
            const std::size_t line_begin = begin_;
            begin_ = line_end + 1;
            if (read_common_frame_line(masks_, buffer_, line_begin, line_end, line) ||
                read_any_frame_line(buffer_ + line_begin, buffer_ + line_end, line))
                return true;
            continue;
        }
        if (read_on()) continue;
        // The last line, without a line end.
        if (begin_ == end_) return false;
        const char* start = buffer_ + begin_;
        begin_ = end_;
        return parse_frame_line(start, buffer_ + end_, line);
    }
}

bool LogReader::next_line(const char*& begin, const char*& end, bool& ended) {
    for (;;) {
        if (stopped()) return false;
        const void* line_end = std::memchr(buffer_ + begin_, '\n', end_ - begin_);
        if (line_end != nullptr) {
            begin = buffer_ + begin_;
            end = static_cast<const char*>(line_end);
            begin_ = static_cast<std::size_t>(end - buffer_) + 1;
            ended = true;
            return true;
        }
        if (read_on()) continue;
        // The last line, without a line end.
        if (begin_ == end_) return false;
        begin = buffer_ + begin_;
        end = buffer_ + end_;
        begin_ = end_;
        ended = false;
        return true;
    }
}

}  // namespace credits
