// An Ogg file's Vorbis streams as a multiplexer takes them: each stream's
// three header packets, then the data packets of all streams in file
// order, each with the sample positions where it begins and ends. Streams
// of other codecs (Theora, Opus, FLAC…) are passed over and named.
#ifndef CONVKIT_MUX_GRAPH_OGG_SOURCE_H
#define CONVKIT_MUX_GRAPH_OGG_SOURCE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "formats/ogg/stream_codec.h"
#include "mux/graph/ogm_stream_header.h"
#include "mux/graph/vorbis_timing.h"
#include "ogg/ogg_function_table.h"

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
    bool last = false;  // the last packet of its stream's end-of-stream page
};

class OggSource {
public:
    // `lib` must outlive the source.
    explicit OggSource(const ogg::OggFunctionTable& lib);
    ~OggSource();
    OggSource(const OggSource&) = delete;
    OggSource& operator=(const OggSource&) = delete;

    // Opens `path` and reads the headers of every logical stream. False (see
    // error()) when the file cannot be read, is no Ogg file, or holds no
    // Vorbis stream.
    bool open(const char* path);
    const std::vector<VorbisStream>& streams() const { return streams_; }
    // The codecs of the streams passed over, in file order.
    const std::vector<formats::ogg::StreamCodec>& left_out() const { return left_out_; }

    // The next data packet of any stream: 1 with one, 0 at the end of the
    // file, -1 on a read error or a second chained link (see error()).
    // Packets that are not audio (empty ones) are left out.
    int next(SourcePacket& packet);

    const std::string& error() const { return error_; }

private:
    struct StreamState;
    // Reads on to the next page: 1 with one, 0 at the end, -1 on an error.
    int read_page(ogg_page& page);
    // Takes a page into its stream and queues the data packets that end on it.
    bool take_page(ogg_page& page);
    bool fail(const std::string& why);

    const ogg::OggFunctionTable& lib_;
    std::FILE* file_ = nullptr;
    ogg_sync_state sync_{};
    std::vector<std::unique_ptr<StreamState>> states_;
    std::vector<VorbisStream> streams_;
    std::vector<std::uint32_t> left_out_serials_;
    std::vector<formats::ogg::StreamCodec> left_out_;
    std::deque<SourcePacket> pending_;
    // Kept from page to page and packet to packet, so that a stream of
    // small packets costs no allocation each: the data packets of the page
    // being taken, and the buffers of packets handed out before.
    struct TakenPacket {
        ogg_packet packet;
        std::int32_t samples;
    };
    std::vector<TakenPacket> taken_;
    std::vector<Bytes> spare_;
    bool data_seen_ = false;
    bool opened_ = false;
    std::string error_;
    std::string name_;
};

}  // namespace mux::graph

#endif
