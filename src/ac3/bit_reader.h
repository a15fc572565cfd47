// The contents of an open file as a string of bits, most significant bit
// first, handed out in fields of 0 to 32 bits from big-endian 32-bit words.
//
// Only whole words are ever delivered: a file's last 1 to 3 bytes, when its
// length is not a multiple of 4, are never seen, and a read error counts as
// the end. Once the end is reached every further bit reads as zero.
#ifndef CONVKIT_AC3_BIT_READER_H
#define CONVKIT_AC3_BIT_READER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace ac3 {

class BitReader {
public:
    // Borrows `stream` from its current position (never closes it) and
    // fetches the first word at once, so a reader on fewer than 4 bytes is at
    // end from the start. Nobody else may read or move the stream while the
    // reader holds it.
    explicit BitReader(std::FILE* stream);
    BitReader(const BitReader&) = delete;
    BitReader& operator=(const BitReader&) = delete;

    // The next n bits (0 to 32), right-aligned. ReadBits(0) changes nothing.
    std::uint32_t ReadBits(int n);

    // The stream while input lasts; none once the reader is at end.
    std::FILE* stream() const { return stream_; }
    bool at_end() const { return at_end_; }
    // Bits delivered since the owner last set the count. It wraps, as a
    // 32-bit count must on files past 256 MiB.
    std::int32_t bits_read() const { return bits_read_; }
    void set_bits_read(std::int32_t count) { bits_read_ = count; }

    // The sync-word search works on bytes instead of single bits; these give
    // it the same view of the input that ReadBits has.

    // Bits delivered since construction (before any set_bits_read).
    std::int64_t position() const { return (origin_ + static_cast<std::int64_t>(next_)) * 8 - bits_left_; }

    // The input from the byte that holds the next bit on: `bytes[0]` holds it
    // at bit `first_bit` (0 = most significant). `size` counts only bytes of
    // whole words. Unless `reaches_end`, at least `wanted` bytes are there
    // (wanted is at most kLookaheadLimit). Valid until the next call on the reader.
    struct Lookahead {
        const std::uint8_t* bytes;
        std::size_t size;
        int first_bit;
        bool reaches_end;  // nothing of the input lies beyond `size`
    };
    static constexpr std::size_t kLookaheadLimit = 120 * 1024;
    Lookahead lookahead(std::size_t wanted);

    // As ReadBits of `count` bits in all, without their values.
    void skip_bits(std::int64_t count);

private:
    void Refill();
    // Moves the bytes from `keep_from` on to the buffer's start and reads the
    // stream into the rest.
    void fill_buffer(std::size_t keep_from);
    void add_bits_read(std::int64_t count);

    std::FILE* stream_;
    std::uint32_t word_ = 0;      // unread bits left-aligned, zeros below them
    std::int32_t bits_left_ = 0;  // 1 to 32 between calls while input lasts
    std::int32_t bits_read_ = 0;
    bool at_end_ = false;

    // Read-ahead: the stream is read in large blocks, and words are taken
    // from here; the current word's bytes stay at next_ - 4.
    static constexpr std::size_t kBufferSize = 128 * 1024;
    std::uint8_t buffer_[kBufferSize];
    std::size_t next_ = 0;       // first byte not yet taken as a word
    std::size_t end_ = 0;        // end of the bytes read
    std::int64_t origin_ = 0;    // input offset of buffer_[0]; a multiple of 4
    bool drained_ = false;       // the stream has nothing more to give
};

}  // namespace ac3

#endif
