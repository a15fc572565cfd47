// Where a mux's audio comes from: a source gives its streams, each with
// the headers the writer begins it with, then the data packets of all its
// streams in the order it holds them, each placed in samples. An Ogg
// file's Vorbis streams are one source, an audio file's frames another;
// the mux merges its sources in play order.
#ifndef CONVKIT_MUX_INPUT_PACKET_SOURCE_H
#define CONVKIT_MUX_INPUT_PACKET_SOURCE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mux/ogm/ogm_stream_header.h"

namespace mux::graph {

// A Vorbis stream, or an audio file's stream muxed beside them as an OGM
// audio stream (frame_samples above 0: headers its stream and comment
// header, each packet that many samples).
struct VorbisStream {
    std::uint32_t serial = 0;
    std::array<Bytes, 3> headers;  // identification, comment, setup
    std::int32_t frame_samples = 0;
    // PCM: bytes per sample frame, a packet holding any whole number of
    // them (frame_samples the most); 0 for packets of fixed length.
    std::uint16_t block_align = 0;
    long rate = 0;
    int channels = 0;
    // Samples that decoders drop at the start: the first data page's
    // granule is less than its packets add (a trimmed start). Positions
    // below count from the first sample decoded, so such a stream's first
    // packets begin before 0.
    std::int64_t start_trim = 0;
};

// One data packet. `start` and `end` are the stream's sample positions
// around the samples it adds, counted from the stream's first decoded
// sample (a stream that begins at a later position, as a recording taken
// from a broadcast, still counts from 0). No packet ends past the granule
// of its page, so the stream's last page may cut its samples short.
struct SourcePacket {
    std::size_t stream = 0;
    Bytes data;
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool last = false;  // its stream's last (an Ogg stream's: on its end-of-stream page)
};

class PacketSource {
public:
    virtual ~PacketSource() = default;
    // The source's streams; a packet's `stream` indexes them.
    virtual const std::vector<VorbisStream>& streams() const = 0;
    // The next data packet of any of its streams: 1 with one, 0 at the
    // end, -1 on a read error (see error()).
    virtual int next(SourcePacket& packet) = 0;
    virtual const std::string& error() const = 0;
};

}  // namespace mux::graph

#endif
