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
constexpr std::size_t kMpeg4ProbeBytes = 256;

// What a VOP header needs from the stream's earlier headers: the width of
// vop_time_increment, set by the last VOL header met (0 while none was).
struct Mpeg4StreamState {
    int time_increment_bits = 0;
};

// Whether the frame starting with `bytes` is a key frame: its first VOP is
// intra-coded (vop_coding_type 0) and, once a VOL has given the header's
// layout, coded (vop_coded 1). A not-coded VOP (6 to 8 bytes, which XviD
// writes after a frame with B-frames packed into it) repeats the previous
// picture whatever type it says. Without a VOP start code in the bytes, a
// frame that carries sequence headers (VOS or VOL) counts as a key frame,
// anything else (an empty drop frame, garbage) does not. A VOL among the
// bytes updates `state` for this frame and the ones after it.
bool mpeg4_frame_is_key(const std::uint8_t* bytes, std::size_t count, Mpeg4StreamState& state);

// The same, telling apart the bytes that say nothing either way: neither a
// VOP header nor sequence headers (garbage, or a frame of another codec
// under an MPEG-4 fourcc).
enum class Mpeg4Frame { key, not_key, unknown };
Mpeg4Frame mpeg4_frame_kind(const std::uint8_t* bytes, std::size_t count, Mpeg4StreamState& state);

}  // namespace formats::riff

#endif
