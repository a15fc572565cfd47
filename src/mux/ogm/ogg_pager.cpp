#include "mux/ogm/ogg_pager.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "formats/ogg/page_checksum.h"
#include "formats/ogg/page_fields.h"
#include "platform/byte_order.h"

namespace mux::graph {
namespace {

// A page closes once more than this many bytes and four whole packets are
// on it (libogg's fill).
constexpr std::size_t kPageFill = 4096;
constexpr std::size_t kMostLacingValues = 255;
// A packet of this many bytes or more is kept in its own buffer rather
// than copied: below it, a copy costs less than the piece it adds to the
// page (a checksum step, a write).
constexpr std::size_t kLeastTakenBytes = 4096;
// Small packets are copied into blocks of this size, each let go once
// paged: no bytes are moved to make room.
constexpr std::size_t kBlockBytes = 64 * 1024;
// Buffers paged kept for the packets to come; a few pages' worth.
constexpr std::size_t kMostSpares = 4;
// Buffers waited on by pages that are looked after for reuse; those past
// it are simply freed once written.
constexpr std::size_t kMostLent = 256;

}  // namespace

std::vector<unsigned char> OggPager::spare() {
    if (spares_.empty()) {
        // The buffers that waiting pages held and have let go of.
        std::size_t kept = 0;
        for (PageBuffer& buffer : lent_) {
            if (buffer.use_count() == 1)
                keep_spare(std::move(*buffer));
            else
                lent_[kept++] = std::move(buffer);
        }
        lent_.resize(kept);
    }
    if (spares_.empty()) return {};
    std::vector<unsigned char> buffer = std::move(spares_.back());
    spares_.pop_back();
    buffer.clear();
    return buffer;
}

void OggPager::keep_spare(std::vector<unsigned char>&& buffer) {
    if (spares_.size() < kMostSpares && buffer.capacity() > 0) spares_.push_back(std::move(buffer));
}

void OggPager::let_go() {
    // What was handed out is let go only now: the last page stays valid
    // until the next call, as libogg's does.
    while (!pieces_.empty() && pieces_.front().paged == pieces_.front().bytes->size()) {
        PageBuffer& buffer = pieces_.front().bytes;
        if (buffer.use_count() == 1)
            keep_spare(std::move(*buffer));
        else if (lent_.size() < kMostLent)
            lent_.push_back(std::move(buffer));
        pieces_.pop_front();
    }
}

void OggPager::append(const unsigned char* prefix, std::size_t prefix_bytes, const unsigned char* data,
                      std::size_t data_bytes) {
    const std::size_t bytes = prefix_bytes + data_bytes;
    if (bytes == 0) return;
    // A block is filled only within its capacity, so that the pages that
    // point into it stay valid.
    if (pieces_.empty() || !pieces_.back().block ||
        pieces_.back().bytes->size() + bytes > pieces_.back().bytes->capacity()) {
        Piece block;
        block.bytes = std::make_shared<std::vector<unsigned char>>(spare());
        block.bytes->reserve(std::max(kBlockBytes, bytes));
        block.block = true;
        pieces_.push_back(std::move(block));
    }
    std::vector<unsigned char>& to = *pieces_.back().bytes;
    if (prefix_bytes > 0) to.insert(to.end(), prefix, prefix + prefix_bytes);
    to.insert(to.end(), data, data + data_bytes);
    body_waiting_ += bytes;
}

void OggPager::queue_lacing(std::size_t bytes, std::int64_t granule, bool last) {
    if (lacing_returned_ > 0 && lacing_returned_ >= lacing_.size() - lacing_returned_) {
        lacing_.erase(lacing_.begin(), lacing_.begin() + static_cast<std::ptrdiff_t>(lacing_returned_));
        granules_.erase(granules_.begin(), granules_.begin() + static_cast<std::ptrdiff_t>(lacing_returned_));
        lacing_returned_ = 0;
    }
    const std::size_t values = bytes / 255 + 1;
    const std::size_t first = lacing_.size();
    // The values before the last carry the granule of the packet before,
    // as libogg keeps them; only a value that ends a packet is ever read.
    if (values > 1) {
        lacing_.insert(lacing_.end(), values - 1, 255);
        granules_.insert(granules_.end(), values - 1, last_granule_);
    }
    lacing_.push_back(static_cast<unsigned>(bytes % 255));
    granules_.push_back(granule);
    lacing_[first] |= kPacketStart;
    last_granule_ = granule;
    if (last) ended_ = true;
}

void OggPager::packetin(const unsigned char* prefix, std::size_t prefix_bytes, const unsigned char* data,
                        std::size_t data_bytes, std::int64_t granule, bool last) {
    let_go();
    append(prefix, prefix_bytes, data, data_bytes);
    queue_lacing(prefix_bytes + data_bytes, granule, last);
}

void OggPager::take_packet(const unsigned char* prefix, std::size_t prefix_bytes, std::vector<unsigned char>& data,
                           std::int64_t granule, bool last) {
    if (data.size() < kLeastTakenBytes) {
        packetin(prefix, prefix_bytes, data.data(), data.size(), granule, last);
        return;
    }
    let_go();
    append(prefix, prefix_bytes, nullptr, 0);
    const std::size_t data_bytes = data.size();
    body_waiting_ += data_bytes;
    Piece piece;
    piece.bytes = std::make_shared<std::vector<unsigned char>>(std::move(data));
    pieces_.push_back(std::move(piece));
    data = spare();
    queue_lacing(prefix_bytes + data_bytes, granule, last);
}

bool OggPager::next_page(PageView& page, bool force) {
    let_go();
    const std::size_t most = std::min(waiting(), kMostLacingValues);
    if (most == 0) return false;
    const unsigned* lacing = lacing_.data() + lacing_returned_;
    const std::int64_t* granules = granules_.data() + lacing_returned_;
    std::size_t values = 0;
    std::int64_t granule = -1;
    if (!begun_) {
        // The first page holds the first packet alone.
        granule = 0;
        while (values < most)
            if ((lacing[values++] & 0xff) < 255) break;
    } else {
        // Pages are not closed with fewer than four packets ending on them
        // unless they are full: fewer, larger pages.
        std::size_t bytes = 0;
        int packets_done = 0;
        int packet_just_done = 0;
        for (; values < most; ++values) {
            if (bytes > kPageFill && packet_just_done >= 4) {
                force = true;
                break;
            }
            bytes += lacing[values] & 0xff;
            if ((lacing[values] & 0xff) < 255) {
                granule = granules[values];
                packet_just_done = ++packets_done;
            } else {
                packet_just_done = 0;
            }
        }
        if (values == kMostLacingValues) force = true;
    }
    if (!force) return false;

    std::memcpy(header_, formats::ogg::kCapturePattern, sizeof formats::ogg::kCapturePattern);
    header_[4] = 0;
    header_[5] = 0;
    if ((lacing[0] & kPacketStart) == 0) header_[5] |= formats::ogg::kContinuedFlag;
    if (!begun_) header_[5] |= formats::ogg::kFirstPageFlag;
    if (ended_ && waiting() == values) header_[5] |= formats::ogg::kLastPageFlag;
    begun_ = true;
    platform::put_le64(header_ + 6, static_cast<std::uint64_t>(granule));
    platform::put_le32(header_ + 14, serial_);
    platform::put_le32(header_ + 18, sequence_++);
    platform::put_le32(header_ + 22, 0);
    header_[26] = static_cast<unsigned char>(values);
    std::size_t body_bytes = 0;
    for (std::size_t i = 0; i < values; ++i) {
        header_[27 + i] = static_cast<unsigned char>(lacing[i] & 0xff);
        body_bytes += lacing[i] & 0xff;
    }
    lacing_returned_ += values;
    const std::size_t header_bytes = 27 + values;

    // The body's pieces, the checksum folded over them in turn.
    std::uint32_t crc = formats::ogg::page_crc(0, header_, header_bytes);
    slices_.clear();
    std::size_t left = body_bytes;
    for (std::size_t i = 0; left > 0; ++i) {
        Piece& piece = pieces_[i];
        const std::size_t taken = std::min(piece.bytes->size() - piece.paged, left);
        if (taken == 0) continue;
        const unsigned char* from = piece.bytes->data() + piece.paged;
        slices_.push_back({from, taken, &piece.bytes});
        crc = formats::ogg::page_crc(crc, from, taken);
        piece.paged += taken;
        left -= taken;
    }
    body_waiting_ -= body_bytes;
    platform::put_le32(header_ + 22, crc);

    page.header = header_;
    page.header_bytes = header_bytes;
    page.slices = slices_.data();
    page.slice_count = slices_.size();
    page.body_bytes = body_bytes;
    return true;
}

bool OggPager::as_ogg_page(bool found, const PageView& view, ogg_page& page) {
    if (!found) return false;
    page.header = const_cast<unsigned char*>(view.header);
    page.header_len = static_cast<long>(view.header_bytes);
    if (view.slice_count == 1) {
        page.body = const_cast<unsigned char*>(view.slices[0].data);
    } else {
        gathered_.clear();
        for (std::size_t i = 0; i < view.slice_count; ++i)
            gathered_.insert(gathered_.end(), view.slices[i].data, view.slices[i].data + view.slices[i].bytes);
        page.body = gathered_.data();
    }
    page.body_len = static_cast<long>(view.body_bytes);
    return true;
}

bool OggPager::pageout(ogg_page& page) {
    PageView view;
    return as_ogg_page(pageout(view), view, page);
}

bool OggPager::flush(ogg_page& page) {
    PageView view;
    return as_ogg_page(flush(view), view, page);
}

}  // namespace mux::graph
