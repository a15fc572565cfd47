/*
 * Builds the bytes that an OGM video stream needs around its frames: the stream header, the
 * comment header and the short prefix of each data packet. Numbers are appended byte by byte,
 * least significant first, so the result does not depend on the host's byte order.
 */
#include "mux/graph/ogm_stream_header.h"

#include "mux/graph/comment_header.h"

namespace mux::graph {
namespace {

// Appends the low `count` bytes of `value`, least significant first.
void append_le(Bytes& out, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

constexpr std::uint8_t kHeaderPacket = 0x01;
constexpr std::uint8_t kKeyFrameFlag = 0x08;

}  // namespace

// The length of one frame in 100 ns units, rounded down: 25/1 gives 400000, 30000/1001 gives
// 333666. A rate of 0 gives 0 instead of a division by zero.
std::int64_t video_time_unit(const VideoFormat& format) {
    if (format.rate == 0) return 0;
    return static_cast<std::int64_t>(10000000ull * format.scale / format.rate);
}

// One type byte and then the 56-byte structure, 57 bytes in all. Readers find the fields by
// position, so their order and widths must stay.
Bytes video_stream_header(const VideoFormat& format) {
    Bytes out;
    out.reserve(kVideoHeaderBytes);
    out.push_back(kHeaderPacket);
    const char type[8] = {'v', 'i', 'd', 'e', 'o', 0, 0, 0};
    out.insert(out.end(), type, type + 8);
    append_le(out, format.fourcc, 4);
    append_le(out, kVideoHeaderStructBytes, 4);
    append_le(out, static_cast<std::uint64_t>(video_time_unit(format)), 8);
    append_le(out, 1, 8);  // samples per unit: one frame per time unit
    append_le(out, 1, 4);  // default length: a packet without duration bytes is one frame
    append_le(out, format.largest_frame, 4);
    append_le(out, format.bit_count, 2);
    append_le(out, 0, 2);  // padding
    append_le(out, static_cast<std::uint32_t>(format.width), 4);
    append_le(out, static_cast<std::uint32_t>(format.height), 4);
    append_le(out, 0, 4);  // padding to the 56-byte structure
    return out;
}

Bytes video_comment_header(const char* vendor) { return comment_header(vendor, {}); }

// Writes the flag byte and, for more than one frame, the count in as few bytes as hold it, and
// returns the bytes used. A key frame lasting 300 frames gives 0x88 0x2C 0x01 and returns 3.
std::size_t video_packet_prefix(bool key, std::int64_t frames, std::uint8_t out[8]) {
    std::uint8_t flag = key ? kKeyFrameFlag : 0;
    int count = 0;
    if (frames > 1)
        while (count < 7 && (static_cast<std::uint64_t>(frames) >> (8 * count)) != 0) ++count;
    // The byte count is split over the flag: its low two bits go to bits 6 and 7, its third bit to
    // bit 1. A count of 4 thus sets only 0x02, and 7 is the most that fits.
    flag |= static_cast<std::uint8_t>((count & 3) << 6);
    flag |= static_cast<std::uint8_t>((count & 4) >> 1);
    out[0] = flag;
    for (int i = 0; i < count; ++i) out[1 + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(frames) >> (8 * i));
    return static_cast<std::size_t>(1 + count);
}

}  // namespace mux::graph
