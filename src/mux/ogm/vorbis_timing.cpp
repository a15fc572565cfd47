/*
 * Counts the PCM frames of Vorbis packets without decoding them. The three headers go through
 * libvorbis into info_, which then gives the block size for an audio packet. Each size is
 * remembered by the packet's first byte, and the previous one is carried from call to call, so
 * packets must be given in stream order.
 */
#include "mux/ogm/vorbis_timing.h"

#include "ogg/packet_samples.h"

namespace mux::graph {
namespace {

ogg_packet as_packet(const std::uint8_t* data, std::size_t size, int index) {
    ogg_packet packet{};
    packet.packet = const_cast<unsigned char*>(data);  // libvorbis only reads it
    packet.bytes = static_cast<long>(size);
    packet.b_o_s = index == 0 ? 1 : 0;
    packet.packetno = index;
    return packet;
}

}  // namespace

VorbisTiming::VorbisTiming(const ogg::OggFunctionTable& lib) : lib_(lib) {
    lib_.vorbis_info_init(&info_);
    lib_.vorbis_comment_init(&comment_);
}

VorbisTiming::~VorbisTiming() {
    lib_.vorbis_comment_clear(&comment_);
    lib_.vorbis_info_clear(&info_);
}

bool VorbisTiming::read_header(int index, const std::uint8_t* data, std::size_t size) {
    if (index != headers_ || headers_ == 3) return false;
    ogg_packet packet = as_packet(data, size, index);
    if (lib_.vorbis_synthesis_headerin(&info_, &comment_, &packet) < 0) return false;
    ++headers_;
    return true;
}

long VorbisTiming::rate() const { return info_.rate; }
int VorbisTiming::channels() const { return info_.channels; }

std::int32_t VorbisTiming::samples(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || headers_ < 3) {
        // An empty packet has no first byte to look up, so it takes the general path, which shares
        // the same previous block size.
        ogg_packet packet = as_packet(data, size, 3);
        return ogg::packet_samples(lib_, &info_, previous_blocksize_, &packet);
    }
    std::int32_t& blocksize = blocksizes_[data[0]];
    if (blocksize == 0) {
        ogg_packet packet = as_packet(data, 1, 3);
        const long asked = lib_.vorbis_packet_blocksize(&info_, &packet);
        blocksize = asked < 0 ? -1 : static_cast<std::int32_t>(asked);
    }
    // As ogg::packet_samples counts.
    if (blocksize < 0) return -1;
    // Blocks of 256 and then 2048 give 0 and then (256 + 2048) / 4 = 576 frames. A non-audio
    // packet has returned above and leaves the previous size as it was.
    const std::int32_t count = previous_blocksize_ == 0 ? 0 : (previous_blocksize_ + blocksize) / 4;
    previous_blocksize_ = blocksize;
    return count;
}

}  // namespace mux::graph
