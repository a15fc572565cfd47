// The header of an AC-3 syncframe as a reader of raw AC-3 needs it: the
// syncframe's length and the stream's format, from its first 8 bytes.
#ifndef CONVKIT_FORMATS_AC3_SYNCFRAME_H
#define CONVKIT_FORMATS_AC3_SYNCFRAME_H

#include <cstddef>
#include <cstdint>

namespace ac3 {

// Enough of a syncframe to hold its sizes and its channels.
constexpr std::size_t kSyncframeHeaderBytes = 8;

struct SyncframeHeader {
    std::size_t bytes = 0;       // of the whole syncframe
    std::uint32_t rate = 0;      // Hz
    std::uint16_t channels = 0;  // the full-bandwidth ones and the LFE channel
    std::uint32_t kbps = 0;      // the nominal bit rate
};

// Reads the kSyncframeHeaderBytes at `header`; false when they begin no
// AC-3 syncframe (E-AC-3 and later, bsid above 8, included).
bool read_syncframe_header(const std::uint8_t* header, SyncframeHeader& frame);

}  // namespace ac3

#endif
