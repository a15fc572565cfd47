// Key frames of MPEG-4 Visual (ISO/IEC 14496-2) video, from the bitstream itself.
#ifndef CONVKIT_FORMATS_RIFF_MPEG4_VOP_H
#define CONVKIT_FORMATS_RIFF_MPEG4_VOP_H

#include <cstddef>
#include <cstdint>

namespace formats::riff {

// Whether a video stream's biCompression (or, failing that, its strh
// handler) names an MPEG-4 Visual codec whose frames start with VOPs.
bool is_mpeg4_visual(std::uint32_t compression, std::uint32_t handler);

// How many leading bytes of a frame mpeg4_frame_is_key looks at: enough for
// the VOS, VO, VOL and user-data headers that precede a key frame's VOP.
constexpr std::size_t mpeg4_probe_bytes = 256;

// Whether the frame starting with `bytes` is a key frame: its first VOP is
// intra-coded (vop_coding_type 0). Without a VOP start code in the bytes, a
// frame that carries sequence headers (VOS or VOL) counts as a key frame,
// anything else (an empty drop frame, garbage) does not.
bool mpeg4_frame_is_key(const std::uint8_t* bytes, std::size_t count);

}  // namespace formats::riff

#endif
