#include "formats/riff/mpeg4_vop.h"

#include "platform/byte_order.h"

namespace formats::riff {

using platform::fourcc;

namespace {

constexpr std::uint8_t vos_start = 0xB0;
constexpr std::uint8_t vop_start = 0xB6;
constexpr std::uint8_t vol_start_first = 0x20;  // video_object_layer_start_code: 0x20 to 0x2F
constexpr std::uint8_t vol_start_last = 0x2F;

}  // namespace

bool is_mpeg4_visual(std::uint32_t compression, std::uint32_t handler) {
    static constexpr std::uint32_t codes[] = {
        fourcc("XVID"), fourcc("xvid"), fourcc("DIVX"), fourcc("divx"), fourcc("DX50"), fourcc("dx50"),
        fourcc("FMP4"), fourcc("fmp4"), fourcc("MP4V"), fourcc("mp4v"), fourcc("M4S2"), fourcc("m4s2"),
        fourcc("3IV2"), fourcc("3iv2"), fourcc("BLZ0"), fourcc("RMP4"), fourcc("SEDG"),
    };
    for (const std::uint32_t code : codes) {
        if (compression == code) return true;
    }
    if (compression != 0) return false;
    for (const std::uint32_t code : codes) {
        if (handler == code) return true;
    }
    return false;
}

bool mpeg4_frame_is_key(const std::uint8_t* bytes, std::size_t count) {
    bool sequence_headers = false;
    for (std::size_t i = 0; i + 3 < count; ++i) {
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1) continue;
        const std::uint8_t code = bytes[i + 3];
        if (code == vop_start) {
            if (i + 4 >= count) return sequence_headers;
            return (bytes[i + 4] >> 6) == 0;
        }
        if (code == vos_start || (code >= vol_start_first && code <= vol_start_last)) sequence_headers = true;
    }
    return sequence_headers;
}

}  // namespace formats::riff
