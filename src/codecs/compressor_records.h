// The growable list of compressor records that GetCodecs gathers while the
// compressors are open: it grows by 16 records at a time, each time into a
// new array with the records copied over and the old array freed.
#ifndef CONVKIT_CODECS_COMPRESSOR_RECORDS_H
#define CONVKIT_CODECS_COMPRESSOR_RECORDS_H

#include <cstddef>
#include <cstdlib>

#include "codecs/compressor_manager.h"

namespace codecs {

// Where the record arrays come from: std::malloc, or a test's allocator
// that runs out. Arrays are released with std::free.
using Allocate = void* (*)(std::size_t);

class CompressorRecords {
public:
    static constexpr int kGrowth = 16;

    explicit CompressorRecords(Allocate allocate = std::malloc) : allocate_(allocate) {}
    CompressorRecords(const CompressorRecords&) = delete;
    CompressorRecords& operator=(const CompressorRecords&) = delete;
    ~CompressorRecords();

    // Makes room for record number `count` (the records before it are
    // kept); false when the allocation failed, the list then unchanged.
    bool make_room(int count);

    CompressorInfo& operator[](int k) { return records_[k]; }
    int capacity() const { return capacity_; }

private:
    Allocate allocate_;
    CompressorInfo* records_ = nullptr;
    int capacity_ = 0;
};

}  // namespace codecs

#endif
