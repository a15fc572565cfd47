// Reads a per-frame statistics log over one fixed buffer: header words, line
// ends, and frame lines of seven label/number pairs such as
//   frame 1250: kind 1, quant 4, bytes 18211, stat 733, mv 91, header 60
// read as scanf's "%s%d: %s%d, %s%d, %s%d, %s%d, %s%d, %s%d" would, tied to
// one line; any other line is skipped whole.
#ifndef CONVKIT_CREDITS_LOG_READER_H
#define CONVKIT_CREDITS_LOG_READER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "credits/frame_line.h"
#include "credits/frame_line_masks.h"

namespace credits {

// Parses one line, given without its line end. True and `line` filled when it
// is a frame line (numbers that fit 32-bit signed, CR counted as whitespace);
// false, `line` untouched, otherwise.
bool parse_frame_line(const char* begin, const char* end, FrameLine& line);

// Sequential reading of a log on an open stream. The reader owns no stream;
// it reads `file` through its own buffer, so the stream's position is the
// reader's only after seek(). A reader made to read from an offset reads by
// position (platform::read_at) and never moves the stream, so that several
// may read one log at once, each its own stretch of lines.
//
// A line of kBufferSize characters or more is never a frame line, whatever
// reads it: the log's own rule, which the buffer's size only carries out.
class LogReader {
public:
    static constexpr std::size_t kBufferSize = BufferMasks::kMarkedBytes;

    explicit LogReader(std::FILE* file) : file_(file) {}
    // Reads by position from byte `offset` of the log on.
    LogReader(std::FILE* file, std::int64_t offset) : file_(file), by_position_(true), buffer_at_(offset) {}
    LogReader(const LogReader&) = delete;
    LogReader& operator=(const LogReader&) = delete;

    // Moves the stream to a byte offset from its start and drops what was
    // buffered. False when the stream cannot seek there.
    bool seek(std::int64_t offset);

    // Passes over characters up to and including the next line end, or to the
    // end of the file when there is none.
    void skip_past_line_end();

    // Passes over `count` words, whatever lines they are spread over. What
    // follows the last of them on its line is then read as a line of its own,
    // as scanf would read on from there.
    void skip_words(int count);

    // Reads lines until one has the frame-line form. False at the end of the
    // file (or of the stretch, stop_before) with no frame line read.
    bool next_frame_line(FrameLine& line);

    // The byte of the log that the reader reads next.
    std::int64_t offset() const { return buffer_at_ + static_cast<std::int64_t>(begin_); }
    // Lines that begin at `offset` or after are left unread: next_frame_line
    // and next_line end before them as at the file's end.
    void stop_before(std::int64_t offset) { stop_ = offset; }

    // The next line, without its line end, as [begin, end) in the reader's
    // buffer, valid until the reader is used again, and whether it had its
    // line end (false only for a last line without one). A line longer than
    // the buffer is passed over whole. False at the end of the file.
    bool next_line(const char*& begin, const char*& end, bool& ended);

private:
    // Reads more of the file behind what is still unread, moving the unread
    // part to the front first. False when nothing more could be read.
    bool refill();
    // When the buffer holds no line end: reads on (refill, or passing over a
    // line longer than the buffer). False once the file has given its last byte.
    bool read_on();
    // Passes over characters for as long as is_space(c) == space. False when
    // the file ends first.
    bool skip_run(bool space);
    // Forgets what the buffer holds, read or not.
    void drop_buffered();
    bool stopped() const { return offset() >= stop_; }

    std::FILE* file_;
    bool by_position_ = false;
    std::int64_t buffer_at_ = 0;  // the log's offset of buffer_[0]
    std::int64_t stop_ = INT64_MAX;
    // The data, and 16 bytes behind it that the quick line reading may look
    // at (frame_line_masks.h); they are never data.
    char buffer_[kBufferSize + 16] = {};
    BufferMasks masks_;      // of buffer_[0, masks_.marked)
    std::size_t begin_ = 0;  // unread bytes are buffer_[begin_, end_)
    std::size_t end_ = 0;
    bool at_end_ = false;  // the stream has given its last byte
};

}  // namespace credits

#endif
