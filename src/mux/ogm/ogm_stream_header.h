// The packets that only an OGM video stream has: its stream header, its
// comment header and the prefix in front of every data packet.
#ifndef CONVKIT_MUX_OGM_OGM_STREAM_HEADER_H
#define CONVKIT_MUX_OGM_OGM_STREAM_HEADER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/reference_time.h"

namespace mux::graph {

using Bytes = std::vector<std::uint8_t>;

// What the AVI says about its video stream.
struct VideoFormat {
    std::uint32_t fourcc = 0;  // BITMAPINFOHEADER biCompression
    std::uint32_t rate = 0;    // frames per `scale` seconds (strh dwRate, dwScale)
    std::uint32_t scale = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bit_count = 0;  // biBitCount
    std::uint32_t largest_frame = 0;  // bytes; the header's buffer size
};

// Bytes of the stream header packet and of the structure inside it (all of
// it but the leading type byte). Readers take the structure's size from
// the packet; ogminfo refuses anything shorter than 56.
constexpr std::size_t kVideoHeaderBytes = 57;
constexpr std::uint32_t kVideoHeaderStructBytes = 56;

// Frame duration in 100 ns units, truncated: 400000 at 25 fps, 417083 at
// 24000/1001. 0 when the rate is 0.
std::int64_t video_time_unit(const VideoFormat& format);

// The first packet of the video stream: type 0x01, "video", the fourcc and
// the timing and picture fields, little-endian.
Bytes video_stream_header(const VideoFormat& format);

// An audio stream of a codec that has no Ogg mapping of its own (AC-3,
// MP3, PCM), as its packets come from the input.
struct AudioFormat {
    std::uint16_t format_tag = 0;  // WAVEFORMATEX's (formats/riff/wave_format.h)
    std::uint32_t rate = 0;        // samples per second
    std::uint16_t channels = 0;
    std::uint32_t bytes_per_second = 0;
    std::uint16_t block_align = 0;     // bytes per sample frame of PCM; 0 for a compressed stream
    std::uint16_t bits_per_sample = 0;
    std::int32_t frame_samples = 0;    // samples in each packet
};

// The first packet of such a stream, in the layout ogmmerge writes: type
// "audio", the format tag as 4 hex digits for subtype, timed in samples
// (a time unit of one second holding `rate` samples), a reader's buffer,
// then the channels, block alignment (PCM: a sample frame's bytes; a codec
// of frames: a frame's samples) and bytes per second. Each data packet is one frame of
// the codec (PCM: a run of whole sample frames) behind the key-frame flag
// byte and its duration in samples; a page's granule counts the samples
// before its last packet.
Bytes audio_stream_header(const AudioFormat& format);

// A text stream's first packet: type "text", timed in milliseconds. Each
// of its data packets is one subtitle: the prefix (key flag and duration
// in milliseconds), then the text.
constexpr std::int64_t kTextTimeUnit = formats::kUnitsPerMs;
Bytes text_stream_header();

// The second packet: type 0x03, "vorbis", then a Vorbis comment block with
// `vendor` and no comments, and the framing bit.
Bytes video_comment_header(const char* vendor);

// The bytes in front of a data packet: the flag byte (0x08 for a key frame)
// and, when the packet lasts more than one frame, its duration in the
// fewest little-endian bytes (1 to 7) that hold it, their count kept in
// bits 6-7 and bit 1 of the flag byte. `frames` must lie in 1 .. 2^56-1.
// Writes 1 to 8 bytes into `out` and returns the count.
std::size_t video_packet_prefix(bool key, std::int64_t frames, std::uint8_t out[8]);

}  // namespace mux::graph

#endif
