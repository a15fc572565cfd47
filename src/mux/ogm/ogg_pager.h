// One logical stream of the OGM file cut into pages, exactly as libogg's
// ogg_stream_packetin, ogg_stream_pageout and ogg_stream_flush cut them, so
// that the files are libogg's byte for byte; the checksums are our own
// (formats/ogg/page_checksum), which takes most of a page's cost off it.
#ifndef CONVKIT_MUX_GRAPH_OGG_PAGER_H
#define CONVKIT_MUX_GRAPH_OGG_PAGER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include <ogg/ogg.h>

namespace mux::graph {

class OggPager {
public:
    OggPager() = default;
    explicit OggPager(std::uint32_t serial) : serial_(serial) {}

    // Queues a packet (copied) whose granule is `granule`; `last` ends the
    // stream.
    void packetin(const unsigned char* data, std::size_t bytes, std::int64_t granule, bool last) {
        packetin(nullptr, 0, data, bytes, granule, last);
    }
    // The same for a packet given in two pieces, `prefix` then `data`.
    void packetin(const unsigned char* prefix, std::size_t prefix_bytes, const unsigned char* data,
                  std::size_t data_bytes, std::int64_t granule, bool last);
    void packetin(const ogg_packet& packet) {
        packetin(packet.packet, static_cast<std::size_t>(packet.bytes), packet.granulepos, packet.e_o_s != 0);
    }

    // The next page if one is full (more than 4096 bytes ending four
    // packets or more, or 255 lacing values), or the stream's first page,
    // or the last ones once the stream has ended: ogg_stream_pageout.
    bool pageout(ogg_page& page) { return next_page(page, (ended_ && waiting() > 0) || (waiting() > 0 && !begun_)); }
    // The next page of whatever waits, up to about 4096 bytes:
    // ogg_stream_flush. The page points into the pager until its next call.
    bool flush(ogg_page& page) { return next_page(page, true); }

    // Whether pageout can give a page now; false means it would give none.
    bool page_may_be_ready() const {
        return body_.size() - body_returned_ > 4096 || waiting() >= 255 || (waiting() > 0 && (ended_ || !begun_));
    }

private:
    // A lacing value, with this bit set on the first of its packet's.
    static constexpr unsigned kPacketStart = 0x100;

    std::size_t waiting() const { return lacing_.size() - lacing_returned_; }
    bool next_page(ogg_page& page, bool force);

    std::uint32_t serial_ = 0;
    std::uint32_t sequence_ = 0;
    bool begun_ = false;  // the first page is out
    bool ended_ = false;  // the last packet is in
    std::vector<unsigned char> body_;
    std::size_t body_returned_ = 0;
    std::size_t largest_packet_ = 0;
    std::vector<unsigned> lacing_;
    std::vector<std::int64_t> granules_;  // of each lacing value: its packet's, or the one before's
    std::size_t lacing_returned_ = 0;
    std::int64_t last_granule_ = 0;
    unsigned char header_[27 + 255] = {};
};

}  // namespace mux::graph

#endif
