// The timing of one Vorbis stream: from its identification and setup
// headers, the number of PCM frames each audio packet adds.
#ifndef CONVKIT_MUX_OGM_VORBIS_TIMING_H
#define CONVKIT_MUX_OGM_VORBIS_TIMING_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "ogg/ogg_function_table.h"

namespace mux::graph {

class VorbisTiming {
public:
    // `lib` must outlive the object.
    explicit VorbisTiming(const ogg::OggFunctionTable& lib);
    ~VorbisTiming();
    VorbisTiming(const VorbisTiming&) = delete;
    VorbisTiming& operator=(const VorbisTiming&) = delete;

    // Hands in header `index` (0 identification, 1 comment, 2 setup), in
    // that order; false when it is not that Vorbis header.
    bool read_header(int index, const std::uint8_t* data, std::size_t size);
    bool ready() const { return headers_ == 3; }
    long rate() const;
    int channels() const;

    // The frames that an audio packet adds: (previous block + this block)
    // / 4, 0 for the first since the last restart; -1 for a packet that is
    // not audio, which decoders skip. Only once ready(). libvorbis is
    // asked once per first byte: a packet's type bit and its mode number
    // (at most six bits, for at most 64 modes) are all of it that tells
    // the block size.
    std::int32_t samples(const std::uint8_t* data, std::size_t size);
    // Forgets the previous packet, as at the start of a stream.
    void restart() { previous_blocksize_ = 0; }

private:
    const ogg::OggFunctionTable& lib_;
    vorbis_info info_;
    vorbis_comment comment_;
    int headers_ = 0;
    std::int32_t previous_blocksize_ = 0;
    // By a packet's first byte: its block size, -1 not audio, 0 not yet asked.
    std::array<std::int32_t, 256> blocksizes_{};
};

}  // namespace mux::graph

#endif
