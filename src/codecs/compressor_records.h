// The growable list of ICINFO records that GetCodecs gathers while the
// compressors are open: it grows by 16 records at a time, each time into a
// new array with the records copied over and the old array freed.
#ifndef CONVKIT_CODECS_COMPRESSOR_RECORDS_H
#define CONVKIT_CODECS_COMPRESSOR_RECORDS_H

#include "codecs/compressor_manager.h"

namespace codecs {

class CompressorRecords {
public:
    static constexpr int kGrowth = 16;

    CompressorRecords() = default;
    CompressorRecords(const CompressorRecords&) = delete;
    CompressorRecords& operator=(const CompressorRecords&) = delete;
    ~CompressorRecords();

    // Makes room for record number `count` (the records before it are
    // kept); false when the allocation failed, the list then unchanged.
    bool make_room(int count);

    ICINFO& operator[](int k) { return records_[k]; }
    int capacity() const { return capacity_; }

private:
    ICINFO* records_ = nullptr;
    int capacity_ = 0;
};

}  // namespace codecs

#endif
