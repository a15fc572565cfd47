/*
 * Finds where a run of zero bytes ends, reading block by block through the virtual read_at and
 * jumping ahead wherever next_stored_byte reports a gap.
 */
#include "formats/riff/chunk_bytes.h"

#include <algorithm>
#include <vector>

namespace formats::riff {
namespace {

// Zeros are looked through in blocks of this size.
constexpr std::size_t kZeroScanBytes = 64 * 1024;

}  // namespace

std::int64_t ChunkBytes::next_nonzero(std::int64_t offset, std::int64_t limit) {
    limit = std::min(limit, length());
    std::vector<unsigned char> block;
    while (offset < limit) {
        // The max keeps a hint from moving the scan backwards; the min keeps a gap that runs past
        // limit from carrying the result beyond it.
        offset = std::min(limit, std::max(offset, next_stored_byte(offset)));
        if (offset >= limit) break;
        const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(kZeroScanBytes, limit - offset));
        block.resize(count);
        if (!read_at(offset, block.data(), count)) return offset;
        const auto nonzero = std::find_if(block.begin(), block.end(), [](unsigned char byte) { return byte != 0; });
        if (nonzero != block.end()) return offset + (nonzero - block.begin());
        offset += static_cast<std::int64_t>(count);
    }
    return std::max(offset, limit);
}

}  // namespace formats::riff
