#include "mux/ogm/ogg_pager.h"

#include <algorithm>
#include <cstring>

#include "formats/ogg/page_checksum.h"
#include "formats/ogg/page_fields.h"
#include "platform/byte_order.h"

namespace mux::graph {
namespace {

// A page closes once more than this many bytes and four whole packets are
// on it (libogg's fill).
constexpr std::size_t kPageFill = 4096;
constexpr std::size_t kMostLacingValues = 255;
// The fewest bytes handed out that the pager lets go of at once.
constexpr std::size_t kLeastLetGo = 16 * 1024;
constexpr std::size_t kMostLetGo = 1u << 20;

}  // namespace

void OggPager::packetin(const unsigned char* prefix, std::size_t prefix_bytes, const unsigned char* data,
                        std::size_t data_bytes, std::int64_t granule, bool last) {
    // What was handed out is let go only now: the last page stays valid
    // until the next call, as libogg's does. The bytes still waiting move
    // to the front only once they are no more than those handed out, and
    // those are four of the stream's largest packets (16 KiB to a MiB): a
    // large frame's tail, waiting for the next page, is not moved after
    // every frame, and memory stays a few packets' worth.
    largest_packet_ = std::max(largest_packet_, prefix_bytes + data_bytes);
    const std::size_t let_go = std::clamp(4 * largest_packet_, kLeastLetGo, kMostLetGo);
    if (body_returned_ >= let_go && body_returned_ >= body_.size() - body_returned_) {
        body_.erase(body_.begin(), body_.begin() + static_cast<std::ptrdiff_t>(body_returned_));
        body_returned_ = 0;
    }
    if (lacing_returned_ > 0 && lacing_returned_ >= lacing_.size() - lacing_returned_) {
        lacing_.erase(lacing_.begin(), lacing_.begin() + static_cast<std::ptrdiff_t>(lacing_returned_));
        granules_.erase(granules_.begin(), granules_.begin() + static_cast<std::ptrdiff_t>(lacing_returned_));
        lacing_returned_ = 0;
    }
    if (prefix_bytes > 0) body_.insert(body_.end(), prefix, prefix + prefix_bytes);
    body_.insert(body_.end(), data, data + data_bytes);
    const std::size_t bytes = prefix_bytes + data_bytes;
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

bool OggPager::next_page(ogg_page& page, bool force) {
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
    header_[26] = static_cast<unsigned char>(values);
    std::size_t body_bytes = 0;
    for (std::size_t i = 0; i < values; ++i) {
        header_[27 + i] = static_cast<unsigned char>(lacing[i] & 0xff);
        body_bytes += lacing[i] & 0xff;
    }
    page.header = header_;
    page.header_len = static_cast<long>(27 + values);
    page.body = body_.data() + body_returned_;
    page.body_len = static_cast<long>(body_bytes);
    lacing_returned_ += values;
    body_returned_ += body_bytes;
    formats::ogg::set_page_checksum(page.header, 27 + values, page.body, body_bytes);
    return true;
}

}  // namespace mux::graph
