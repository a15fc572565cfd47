#include "mux/ogm/ogm_stream_header.h"

#include <cstring>

#include "formats/reference_time.h"
#include "mux/ogm/comment_header.h"

namespace mux::graph {
namespace {

// Appends the low `count` bytes of `value`, least significant first.
void append_le(Bytes& out, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

constexpr std::uint8_t kHeaderPacket = 0x01;
constexpr std::uint8_t kKeyFrameFlag = 0x08;

}  // namespace

std::int64_t video_time_unit(const VideoFormat& format) {
    if (format.rate == 0) return 0;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(formats::kUnitsPerSecond) * format.scale / format.rate);
}

namespace {

// The stream header packet of any OGM stream: type, subtype, the structure's
// size, the time unit and what a unit counts, little-endian, then 8 bytes
// of the stream kind's own and the padding to the 56-byte structure.
struct HeaderFields {
    const char* type;  // "video", "audio", "text"
    std::uint32_t subtype;
    std::int64_t time_unit;
    std::uint64_t samples_per_unit;
    std::uint32_t buffer_size;
    std::uint16_t bits_per_sample;
    std::uint32_t width, height;  // of a video; an audio stream's channels and block
                                  // alignment (16 bits each), and its bytes per second
};

Bytes stream_header(const HeaderFields& fields) {
    Bytes out;
    out.reserve(kVideoHeaderBytes);
    out.push_back(kHeaderPacket);
    char type[8] = {};
    std::memcpy(type, fields.type, std::strlen(fields.type));
    out.insert(out.end(), type, type + 8);
    append_le(out, fields.subtype, 4);
    append_le(out, kVideoHeaderStructBytes, 4);
    append_le(out, static_cast<std::uint64_t>(fields.time_unit), 8);
    append_le(out, fields.samples_per_unit, 8);
    append_le(out, 1, 4);  // default length: a packet without duration bytes is one unit
    append_le(out, fields.buffer_size, 4);
    append_le(out, fields.bits_per_sample, 2);
    append_le(out, 0, 2);  // padding
    append_le(out, fields.width, 4);
    append_le(out, fields.height, 4);
    append_le(out, 0, 4);  // padding to the 56-byte structure
    return out;
}

}  // namespace

Bytes video_stream_header(const VideoFormat& format) {
    // One frame per time unit.
    return stream_header({"video", format.fourcc, video_time_unit(format), 1, format.largest_frame, format.bit_count,
                          static_cast<std::uint32_t>(format.width), static_cast<std::uint32_t>(format.height)});
}

// One millisecond per time unit.
Bytes text_stream_header() { return stream_header({"text", 0, kTextTimeUnit, 1, 16384, 0, 0, 0}); }

Bytes audio_stream_header(const AudioFormat& format) {
    static const char kHex[] = "0123456789ABCDEF";
    std::uint32_t subtype = 0;
    for (int digit = 0; digit < 4; ++digit)
        subtype |= static_cast<std::uint32_t>(kHex[(format.format_tag >> (12 - 4 * digit)) & 0xf]) << (8 * digit);
    // The buffer a reader sets aside for a packet, and the block alignment,
    // as ogmmerge gives them and the readers of its files take them: for
    // PCM a second of samples and the bytes of a sample frame; for a codec
    // of frames a byte per sample of a second (every frame is shorter),
    // and the samples of a frame.
    const bool pcm = format.block_align > 0;
    const std::uint32_t buffer = pcm ? format.bytes_per_second : format.rate;
    const std::uint32_t block_align = pcm ? format.block_align : static_cast<std::uint32_t>(format.frame_samples);
    return stream_header({"audio", subtype, formats::kUnitsPerSecond, format.rate, buffer, format.bits_per_sample,
                          static_cast<std::uint32_t>(format.channels) | (block_align & 0xffff) << 16,
                          format.bytes_per_second});
}

Bytes video_comment_header(const char* vendor) { return comment_header(vendor, {}); }

std::size_t video_packet_prefix(bool key, std::int64_t frames, std::uint8_t out[8]) {
    std::uint8_t flag = key ? kKeyFrameFlag : 0;
    int count = 0;
    if (frames > 1)
        while (count < 7 && (static_cast<std::uint64_t>(frames) >> (8 * count)) != 0) ++count;
    flag |= static_cast<std::uint8_t>((count & 3) << 6);
    flag |= static_cast<std::uint8_t>((count & 4) >> 1);
    out[0] = flag;
    for (int i = 0; i < count; ++i) out[1 + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(frames) >> (8 * i));
    return static_cast<std::size_t>(1 + count);
}

}  // namespace mux::graph
