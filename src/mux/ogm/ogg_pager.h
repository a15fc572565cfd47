// One logical stream of the OGM file cut into pages, exactly as libogg's
// ogg_stream_packetin, ogg_stream_pageout and ogg_stream_flush cut them, so
// that the files are libogg's byte for byte; the checksums are our own
// (formats/ogg/page_checksum), which takes most of a page's cost off it.
//
// Small packets are copied into blocks of the pager's own; a large one
// (a video frame) can be handed over instead, its buffer kept as it is
// until its last byte is paged. A page's body is then a list of pieces,
// written one after another, and a page that must wait for others keeps
// its pieces' buffers alive rather than a copy of them: a frame's bytes
// are not copied once more only to lie next to each other or to wait.
#ifndef CONVKIT_MUX_GRAPH_OGG_PAGER_H
#define CONVKIT_MUX_GRAPH_OGG_PAGER_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include <ogg/ogg.h>

namespace mux::graph {

// A buffer of the pager's, shared with the pages that wait to be written.
using PageBuffer = std::shared_ptr<std::vector<unsigned char>>;

// A run of a page's body, in the buffer `owner` (the pager's, valid as
// long as the page is); a copy of `owner` keeps the bytes as they are.
struct PageSlice {
    const unsigned char* data;
    std::size_t bytes;
    const PageBuffer* owner;
};

// A page as the pager gives it: its header and its body in pieces, valid
// until the pager's next call.
struct PageView {
    const unsigned char* header = nullptr;
    std::size_t header_bytes = 0;
    const PageSlice* slices = nullptr;
    std::size_t slice_count = 0;
    std::size_t body_bytes = 0;
};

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
    // The same, `data`'s buffer taken when the packet is large enough for a
    // copy to cost more than keeping it; `data` is then left holding a
    // buffer of the pager's (one paged before) to fill again.
    void take_packet(const unsigned char* prefix, std::size_t prefix_bytes, std::vector<unsigned char>& data,
                     std::int64_t granule, bool last);

    // The next page if one is full (more than 4096 bytes ending four
    // packets or more, or 255 lacing values), or the stream's first page,
    // or the last ones once the stream has ended: ogg_stream_pageout.
    bool pageout(PageView& page) { return next_page(page, (ended_ && waiting() > 0) || (waiting() > 0 && !begun_)); }
    // The next page of whatever waits, up to about 4096 bytes:
    // ogg_stream_flush. The page points into the pager until its next call.
    bool flush(PageView& page) { return next_page(page, true); }
    // The same pages as libogg gives them, the body in one piece (gathered
    // into a buffer of the pager's where it lies in several).
    bool pageout(ogg_page& page);
    bool flush(ogg_page& page);

    // Whether pageout can give a page now; false means it would give none.
    bool page_may_be_ready() const {
        return body_waiting_ > 4096 || waiting() >= 255 || (waiting() > 0 && (ended_ || !begun_));
    }

private:
    // A lacing value, with this bit set on the first of its packet's.
    static constexpr unsigned kPacketStart = 0x100;

    // Bytes of the body, in the order paged: a block of small packets'
    // copies, or one large packet's own buffer.
    struct Piece {
        PageBuffer bytes;  // never grown past its capacity: pages point into it
        std::size_t paged = 0;  // the leading bytes already on pages
        bool block = false;     // small packets are appended to it
    };

    std::size_t waiting() const { return lacing_.size() - lacing_returned_; }
    bool next_page(PageView& page, bool force);
    bool as_ogg_page(bool found, const PageView& view, ogg_page& page);
    // Lets go of what the last page handed out: pieces paged to their end
    // go back to the spare buffers.
    void let_go();
    // Copies `prefix` and `data` to the end of the last block, or a new one.
    void append(const unsigned char* prefix, std::size_t prefix_bytes, const unsigned char* data,
                std::size_t data_bytes);
    void queue_lacing(std::size_t bytes, std::int64_t granule, bool last);
    std::vector<unsigned char> spare();
    void keep_spare(std::vector<unsigned char>&& buffer);

    std::uint32_t serial_ = 0;
    std::uint32_t sequence_ = 0;
    bool begun_ = false;  // the first page is out
    bool ended_ = false;  // the last packet is in
    std::deque<Piece> pieces_;
    std::size_t body_waiting_ = 0;  // bytes queued and not yet paged
    std::vector<std::vector<unsigned char>> spares_;
    // Buffers paged to their end that waiting pages still hold; each
    // becomes a spare once none does.
    std::vector<PageBuffer> lent_;
    std::vector<PageSlice> slices_;  // of the last page
    std::vector<unsigned char> gathered_;  // the last page's body, for an ogg_page
    std::vector<unsigned> lacing_;
    std::vector<std::int64_t> granules_;  // of each lacing value: its packet's, or the one before's
    std::size_t lacing_returned_ = 0;
    std::int64_t last_granule_ = 0;
    unsigned char header_[27 + 255] = {};
};

}  // namespace mux::graph

#endif
