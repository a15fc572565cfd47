// The probe's sync-word search done the slow, literal way: a 16-bit window
// that takes one ReadBits(1) per step. The tests hold the library's
// byte-at-a-time search to it, and the benchmark measures against it.
#ifndef CONVKIT_TESTS_SUPPORT_AC3_BITWISE_SEARCH_H
#define CONVKIT_TESTS_SUPPORT_AC3_BITWISE_SEARCH_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "ac3/bit_reader.h"

namespace testing_support {

class BitwiseSyncSearch {
public:
    // How often a search that has gone past 32 steps asks the stream for
    // its position. Every step is the literal search; on a file, whose
    // position can always be told, once gives the same results without a
    // system call per bit.
    enum class PositionQueries { every_step, once_per_search };

    // Reads `path` from its start; a second stream looks ahead to judge
    // whether a pattern opens a syncframe.
    explicit BitwiseSyncSearch(const std::string& path,
                               PositionQueries queries = PositionQueries::every_step);
    ~BitwiseSyncSearch();
    BitwiseSyncSearch(const BitwiseSyncSearch&) = delete;
    BitwiseSyncSearch& operator=(const BitwiseSyncSearch&) = delete;

    // One search: the bit at which the sync word found starts, or -1 when
    // the search fails. Afterwards the reader stands just past it.
    std::int64_t next();
    ac3::BitReader& reader() { return *reader_; }
    // Bits the reader has delivered (or read as zeros past the end).
    std::int64_t consumed() const { return consumed_; }

private:
    bool opens_syncframe(std::int64_t at);
    unsigned bits(std::int64_t at, int width);

    PositionQueries queries_;
    std::FILE* stream_;
    std::FILE* look_;
    ac3::BitReader* reader_;
    std::int64_t whole_bits_;  // the bits of the file's whole 32-bit words
    std::int64_t consumed_ = 0;
};

}  // namespace testing_support

#endif
