// The block values of one detection: one 32-bit entry per closed block of
// 25 frames, in the order the blocks close.
//
// The table is reserved once, before the log's full pass, for as many blocks
// as the log may close, and never grows: a log that closes more blocks than
// that (frame numbers past its last line's, a multiple of 25 repeated) finds
// it full, and nothing is ever stored past its end.
#ifndef CONVKIT_CREDITS_BLOCK_TABLE_H
#define CONVKIT_CREDITS_BLOCK_TABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>

namespace credits {

class BlockTable {
public:
    virtual ~BlockTable() = default;

    // Makes room for `entries` values, all 0, and forgets earlier ones. False,
    // with room for none, when the memory cannot be had. Virtual so that tests
    // can refuse it the way a machine out of memory would.
    virtual bool reserve(std::size_t entries);

    std::size_t capacity() const { return capacity_; }
    std::size_t count() const { return count_; }
    bool full() const { return count_ == capacity_; }

    // Stores a value at the block count and raises the count; the caller
    // makes sure first that the table is not full.
    void append(std::int32_t value) { values_[count_++] = value; }

    std::int32_t operator[](std::size_t index) const { return values_[index]; }

private:
    std::unique_ptr<std::int32_t[]> values_;
    std::size_t capacity_ = 0;
    std::size_t count_ = 0;
};

}  // namespace credits

#endif
