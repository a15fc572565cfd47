/*
 * Cuts a raw AC-3 stream into syncframes. The first header, checked on opening, gives the format
 * for the whole stream; after that each frame's own header gives its length, and the next frame
 * must follow directly. There is no search for a later sync word, so stray bytes between frames
 * end the reading with an error.
 */
#include "mux/graph/ac3_input.h"

#include <algorithm>

#include "ac3/ac3_tables.h"
#include "formats/riff/wave_format.h"

namespace mux::graph {
namespace {

// Enough of a syncframe to hold its sizes and its channels.
constexpr std::size_t kHeaderBytes = 8;

}  // namespace

std::size_t Ac3Input::frame_bytes(const std::uint8_t* header, AudioFormat* format) {
    if (header[0] != (ac3::kSyncWord >> 8) || header[1] != (ac3::kSyncWord & 0xff)) return 0;
    const unsigned fscod = header[4] >> 6, frmsizecod = header[4] & 0x3f, bsid = header[5] >> 3;
    // bsid above 8 is E-AC-3 or later, which this layout does not carry.
    if (fscod == ac3::kReservedFscod || frmsizecod >= ac3::kFrameSizeCodeCount || bsid > 8) return 0;
    if (format != nullptr) {
        // acmod, then the mix levels that some modes carry, then lfeon.
        const unsigned acmod = header[6] >> 5;
        // Counts bits from the top of header[6], past the three of acmod. For acmod 7 two mix
        // levels follow, so lfeon is bit 7 and the shift 8; for acmod 2 it is bit 5 and the shift
        // 10.
        int bit = 3;
        if ((acmod & 1) != 0 && acmod != 1) bit += 2;
        if ((acmod & 4) != 0) bit += 2;
        if (acmod == 2) bit += 2;
        const unsigned lfeon = ((static_cast<unsigned>(header[6]) << 8 | header[7]) >> (15 - bit)) & 1;
        format->format_tag = formats::riff::kWaveFormatAc3;
        format->rate = ac3::sample_rate_of(fscod);
        format->channels = static_cast<std::uint16_t>(ac3::kFullBandwidthChannels[acmod] + lfeon);
        format->bytes_per_second = ac3::kFrameSizeCodes[frmsizecod].bitrate * 1000u / 8u;
        format->frame_samples = kAc3FrameSamples;
    }
    // The table counts 16-bit words for each sample rate, hence the doubling.
    return 2u * ac3::kFrameSizeCodes[frmsizecod].words[fscod];
}

bool Ac3Input::open(ByteSource& bytes, const std::string& name) {
    bytes_ = &bytes;
    name_ = name;
    std::uint8_t header[kHeaderBytes];
    if (!bytes.seek(0) || bytes.read(header, kHeaderBytes) != kHeaderBytes || frame_bytes(header, &format_) == 0) {
        error_ = bytes.failed() ? "'" + name_ + "' cannot be read"
                                : "'" + name_ + "' is no AC-3 file: it does not begin with an AC-3 syncframe";
        return false;
    }
    // Back to the start, so that next() delivers the frame whose header was just examined.
    return bytes.seek(0) || (error_ = "'" + name_ + "' cannot be read", false);
}

int Ac3Input::next(Bytes& frame) {
    std::uint8_t header[kHeaderBytes];
    const std::size_t got = bytes_->read(header, kHeaderBytes);
    // Up to seven leftover bytes count as the end of the file unless the read itself failed.
    if (got < kHeaderBytes) return bytes_->failed() ? (error_ = "'" + name_ + "' cannot be read", -1) : 0;
    const std::size_t size = frame_bytes(header, nullptr);
    if (size == 0) {
        error_ = "'" + name_ + "': no AC-3 syncframe at byte " + std::to_string(offset_);
        return -1;
    }
    frame.resize(size);
    std::copy(header, header + kHeaderBytes, frame.begin());
    const std::size_t rest = size - kHeaderBytes;
    if (bytes_->read(frame.data() + kHeaderBytes, rest) != rest)
        return bytes_->failed() ? (error_ = "'" + name_ + "' cannot be read", -1) : 0;
    // Moves only past a whole frame, so the error above names the byte where the bad header
    // begins.
    offset_ += size;
    return 1;
}

}  // namespace mux::graph
