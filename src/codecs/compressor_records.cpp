/*
 * Grows the record array by hand; the object owns the current array, and make_room must succeed
 * for an index before that index is used.
 */
#include "codecs/compressor_records.h"

#include <cstdlib>
#include <cstring>

namespace codecs {

CompressorRecords::~CompressorRecords() { std::free(records_); }

bool CompressorRecords::make_room(int count) {
    if (count < capacity_) return true;
    const int capacity = capacity_ + kGrowth;
    const std::size_t bytes = sizeof(CompressorInfo) * static_cast<std::size_t>(capacity);
    auto* grown = static_cast<CompressorInfo*>(allocate_(bytes));
    // No member has changed yet, so the old array stays valid and owned.
    if (grown == nullptr) return false;
    if (capacity_ > 0) std::memcpy(grown, records_, sizeof(CompressorInfo) * static_cast<std::size_t>(capacity_));
    std::free(records_);
    records_ = grown;
    capacity_ = capacity;
    return true;
}

}  // namespace codecs
