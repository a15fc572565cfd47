// An Ogg file's Vorbis streams as a multiplexer takes them: each stream's
// three header packets, then the data packets of all streams in file
// order, each with the sample positions where it begins and ends. Streams
// of other codecs (Theora, Opus, FLAC…) are passed over and named.
#ifndef CONVKIT_MUX_INPUT_OGG_SOURCE_H
#define CONVKIT_MUX_INPUT_OGG_SOURCE_H

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/ogg/stream_codec.h"
#include "mux/input/packet_source.h"
#include "mux/ogm/vorbis_timing.h"
#include "ogg/ogg_function_table.h"
#include "platform/owned_file.h"

namespace mux::graph {

// The most Vorbis streams one Ogg file may bring to a mux. Each costs
// libogg's and libvorbis's state, so a file that begins thousands of them
// (one-page links, a page each) is refused rather than read into memory.
constexpr std::size_t kMaxVorbisStreams = 256;

class OggSource final : public PacketSource {
public:
    // `lib` must outlive the source.
    explicit OggSource(const ogg::OggFunctionTable& lib);
    ~OggSource();
    OggSource(const OggSource&) = delete;
    OggSource& operator=(const OggSource&) = delete;

    // Opens `path` and reads the headers of every logical stream. False (see
    // error()) when the file cannot be read, is no Ogg file, holds no
    // Vorbis stream or more than kMaxVorbisStreams.
    bool open(const char* path);
    const std::vector<VorbisStream>& streams() const override { return streams_; }
    // The codecs of the streams passed over, in file order, and their serials.
    const std::vector<formats::ogg::StreamCodec>& left_out() const { return left_out_; }
    const std::unordered_set<std::uint32_t>& left_out_serials() const { return left_out_serials_; }

    // The next data packet of any stream: 1 with one, 0 at the end of the
    // file, -1 on a read error or a second chained link (see error()).
    // Packets that are not audio (empty ones) are left out.
    int next(SourcePacket& packet) override;

    const std::string& error() const override { return error_; }

    // Whether next() hands out the packets' bytes: a reader that wants only
    // where the packets begin and end (each stream's length) leaves them.
    void keep_data(bool keep) { keep_data_ = keep; }

private:
    struct StreamState;
    // Reads on to the next page: 1 with one, 0 at the end, -1 on an error.
    // Pages are found as libogg's ogg_sync_pageout finds them (the capture
    // pattern, the whole page, its checksum; past anything else to the next
    // 'O'), in a block of the file read a MiB at a time; the page holds
    // until the next call.
    int read_page(ogg_page& page);
    // Takes a page into its stream and queues the data packets that end on it.
    bool take_page(ogg_page& page);
    bool fail(const std::string& why);

    const ogg::OggFunctionTable& lib_;
    platform::OwnedFile file_;
    std::unique_ptr<unsigned char[]> block_;
    std::size_t filled_ = 0;  // bytes of the file in the block
    std::size_t at_ = 0;      // where the next page is looked for
    bool exhausted_ = false;  // the file has been read to its end
    std::vector<std::unique_ptr<StreamState>> states_;
    std::vector<VorbisStream> streams_;
    // The kept streams' indexes by serial, and the serials passed over,
    // which cost no libogg state.
    std::unordered_map<std::uint32_t, std::size_t> index_of_serial_;
    std::unordered_set<std::uint32_t> left_out_serials_;
    std::vector<formats::ogg::StreamCodec> left_out_;
    std::deque<SourcePacket> pending_;
    std::size_t pending_bytes_ = 0;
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
    bool keep_data_ = true;
    bool streams_known_ = false;  // no stream can begin any more
    bool failed_ = false;         // reading on failed (error_ says why)
    std::string error_;
    std::string name_;
};

}  // namespace mux::graph

#endif
