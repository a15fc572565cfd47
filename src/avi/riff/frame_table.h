// Sizes and key frames of one video stream, as compact as the service's
// questions allow: 4 bytes per frame plus 4 per key frame.
#ifndef CONVKIT_AVI_RIFF_FRAME_TABLE_H
#define CONVKIT_AVI_RIFF_FRAME_TABLE_H

#include <cstdint>
#include <vector>

namespace avi {

class FrameTable {
public:
    // Appends the next frame; false (and nothing kept) once the table holds
    // as many frames as a 32-bit position can name.
    bool add(std::uint32_t size, bool key);

    std::int32_t count() const { return static_cast<std::int32_t>(sizes_.size()); }
    // The size of the frame at `position`; false when there is no such frame.
    bool size_of(std::int32_t position, std::uint32_t& size) const;
    // The last key frame at or before `position` (positions past the end
    // included), -1 when there is none.
    std::int32_t key_at_or_before(std::int32_t position) const;
    // The first key frame at or after `position`, -1 when there is none.
    std::int32_t key_at_or_after(std::int32_t position) const;

private:
    std::vector<std::uint32_t> sizes_;
    std::vector<std::int32_t> keys_;  // ascending
};

}  // namespace avi

#endif
