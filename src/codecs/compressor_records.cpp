#include "codecs/compressor_records.h"

#include <cstdlib>
#include <cstring>

namespace codecs {

CompressorRecords::~CompressorRecords() { std::free(records_); }

bool CompressorRecords::make_room(int count) {
    if (count < capacity_) return true;
    const int capacity = capacity_ + kGrowth;
    auto* grown = static_cast<ICINFO*>(allocate_(sizeof(ICINFO) * static_cast<std::size_t>(capacity)));
    if (grown == nullptr) return false;
    if (capacity_ > 0) std::memcpy(grown, records_, sizeof(ICINFO) * static_cast<std::size_t>(capacity_));
    std::free(records_);
    records_ = grown;
    capacity_ = capacity;
    return true;
}

}  // namespace codecs
