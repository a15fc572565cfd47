#include "credits/block_table.h"

#include <new>

namespace credits {

bool BlockTable::reserve(std::size_t entries) {
    values_.reset();
    capacity_ = count_ = 0;
    // No exception may leave the library, so the refusal is a result.
    values_.reset(new (std::nothrow) std::int32_t[entries]());
    if (values_ == nullptr) return false;
    capacity_ = entries;
    return true;
}

}  // namespace credits
