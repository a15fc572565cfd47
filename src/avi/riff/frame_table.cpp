/*
 * Keeps frame sizes by position and key frame positions in a sorted list, which both key frame
 * searches go through by halving.
 */
#include "avi/riff/frame_table.h"

#include <algorithm>
#include <limits>

namespace avi {

bool FrameTable::add(std::uint32_t size, bool key) {
    if (sizes_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
    // count() is still the new frame's own position here, which keeps keys_ ascending.
    if (key) keys_.push_back(count());
    sizes_.push_back(size);
    return true;
}

bool FrameTable::size_of(std::int32_t position, std::uint32_t& size) const {
    if (position < 0 || position >= count()) return false;
    size = sizes_[static_cast<std::size_t>(position)];
    return true;
}

std::int32_t FrameTable::key_at_or_before(std::int32_t position) const {
    // With keys 0, 12 and 24, position 12 finds 24 here and answers 12.
    const auto after = std::upper_bound(keys_.begin(), keys_.end(), position);
    return after == keys_.begin() ? -1 : *(after - 1);
}

std::int32_t FrameTable::key_at_or_after(std::int32_t position) const {
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), position);
    return at == keys_.end() ? -1 : *at;
}

}  // namespace avi
