#include "formats/riff/mpeg4_vop.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"

namespace formats::riff {

using platform::fourcc;

namespace {

constexpr std::uint8_t kVosStart = 0xB0;
constexpr std::uint8_t kVopStart = 0xB6;
constexpr std::uint8_t kVolStartFirst = 0x20;  // video_object_layer_start_code: 0x20 to 0x2F
constexpr std::uint8_t kVolStartLast = 0x2F;

constexpr unsigned kExtendedPar = 15;  // aspect_ratio_info: par_width and par_height follow
constexpr unsigned kGrayscaleShape = 3;

// Bits of a header, most significant first, up to the end of the bytes given.
class HeaderBits {
public:
    HeaderBits(const std::uint8_t* bytes, std::size_t count) : bytes_(bytes), bits_(count * 8) {}
    // False, and nothing read, when fewer than `width` bits are left.
    bool read(int width, std::uint32_t& value) {
        if (bits_ - position_ < static_cast<std::size_t>(width)) return false;
        value = 0;
        for (int i = 0; i < width; ++i, ++position_)
            value = value << 1 | ((bytes_[position_ / 8] >> (7 - position_ % 8)) & 1u);
        return true;
    }
    bool skip(int width) {
        std::uint32_t ignored;
        return read(width, ignored);
    }

private:
    const std::uint8_t* bytes_;
    std::size_t bits_;
    std::size_t position_ = 0;
};

// The width of vop_time_increment from a VOL header (the bytes after its
// start code, ISO/IEC 14496-2 6.2.3): enough bits for
// vop_time_increment_resolution - 1, at least one. 0 when the bytes end first.
int vol_time_increment_bits(const std::uint8_t* bytes, std::size_t count) {
    HeaderBits in(bytes, count);
    std::uint32_t identified = 0, verid = 1, aspect = 0, control = 0, vbv = 0, shape = 0, resolution = 0;
    if (!in.skip(1 + 8) || !in.read(1, identified)) return 0;  // random_accessible_vol, type indication
    if (identified && (!in.read(4, verid) || !in.skip(3))) return 0;
    if (!in.read(4, aspect) || (aspect == kExtendedPar && !in.skip(16))) return 0;
    if (!in.read(1, control)) return 0;
    if (control && (!in.skip(2 + 1) || !in.read(1, vbv) || (vbv && !in.skip(79)))) return 0;
    if (!in.read(2, shape) || (shape == kGrayscaleShape && verid != 1 && !in.skip(4))) return 0;
    if (!in.skip(1) || !in.read(16, resolution) || resolution == 0) return 0;
    int bits = 1;
    while (bits < 16 && (resolution - 1) >> bits != 0) ++bits;
    return bits;
}

// Whether a VOP header (the bytes after its start code) says the VOP is coded.
// True when the bytes end before vop_coded: only a coded VOP runs on.
bool vop_coded(const std::uint8_t* bytes, std::size_t count, int time_increment_bits) {
    HeaderBits in(bytes, count);
    std::uint32_t bit = 1, coded = 1;
    if (!in.skip(2)) return true;  // vop_coding_type
    while (bit == 1)                // modulo_time_base: ones up to a zero
        if (!in.read(1, bit)) return true;
    if (!in.skip(1 + time_increment_bits + 1) || !in.read(1, coded)) return true;
    return coded == 1;
}

// Where the bytes from `from` on reach the next start code prefix, or their
// end: from one zero byte to the next, which memchr finds many at a step.
std::size_t next_start_code(const std::uint8_t* bytes, std::size_t count, std::size_t from) {
    while (from + 2 < count) {
        const void* zero = std::memchr(bytes + from, 0, count - 2 - from);
        if (zero == nullptr) return count;
        const std::size_t at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes);
        if (bytes[at + 1] == 0 && bytes[at + 2] == 1) return at;
        from = at + 1;
    }
    return count;
}

}  // namespace

bool is_mpeg4_visual(std::uint32_t compression, std::uint32_t handler) {
    static constexpr std::uint32_t kStartCodes[] = {
        fourcc("XVID"), fourcc("xvid"), fourcc("DIVX"), fourcc("divx"), fourcc("DX50"), fourcc("dx50"),
        fourcc("FMP4"), fourcc("fmp4"), fourcc("MP4V"), fourcc("mp4v"), fourcc("M4S2"), fourcc("m4s2"),
        fourcc("3IV2"), fourcc("3iv2"), fourcc("BLZ0"), fourcc("RMP4"), fourcc("SEDG"),
    };
    for (const std::uint32_t code : kStartCodes) {
        if (compression == code) return true;
    }
    if (compression != 0) return false;
    for (const std::uint32_t code : kStartCodes) {
        if (handler == code) return true;
    }
    return false;
}

bool mpeg4_frame_is_key(const std::uint8_t* bytes, std::size_t count, Mpeg4StreamState& state) {
    return mpeg4_frame_kind(bytes, count, state) == Mpeg4Frame::key;
}

Mpeg4Frame mpeg4_frame_kind(const std::uint8_t* bytes, std::size_t count, Mpeg4StreamState& state) {
    const auto key_if = [](bool key) { return key ? Mpeg4Frame::key : Mpeg4Frame::not_key; };
    bool sequence_headers = false;
    // From one start code to the next: the one after a header is where the
    // header ends, unless another prefix begins inside the four bytes of
    // this one's.
    for (std::size_t i = next_start_code(bytes, count, 0), next; i + 3 < count; i = next) {
        const std::uint8_t code = bytes[i + 3];
        const std::size_t header = i + 4, end = next_start_code(bytes, count, header);
        next = next_start_code(bytes, std::min(count, header + 2), i + 1);
        if (next >= header) next = end;
        if (code == kVopStart) {
            if (header >= count) return sequence_headers ? Mpeg4Frame::key : Mpeg4Frame::unknown;
            if ((bytes[header] >> 6) != 0) return Mpeg4Frame::not_key;
            return key_if(state.time_increment_bits == 0 ||
                          vop_coded(bytes + header, end - header, state.time_increment_bits));
        }
        if (code >= kVolStartFirst && code <= kVolStartLast) {
            const int bits = vol_time_increment_bits(bytes + header, end - header);
            if (bits != 0) state.time_increment_bits = bits;
        }
        if (code == kVosStart || (code >= kVolStartFirst && code <= kVolStartLast)) sequence_headers = true;
    }
    return sequence_headers ? Mpeg4Frame::key : Mpeg4Frame::unknown;
}

}  // namespace formats::riff
