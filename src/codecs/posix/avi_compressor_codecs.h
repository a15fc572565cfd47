// Which libavcodec codecs the compressor list offers, and in what order a
// converter user looks for them.
#ifndef CONVKIT_CODECS_POSIX_AVI_COMPRESSOR_CODECS_H
#define CONVKIT_CODECS_POSIX_AVI_COMPRESSOR_CODECS_H

#include <cstdint>  // UINT64_C, which libavutil's headers need

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace codecs {

// True when AVI can carry the codec (it has a RIFF fourcc) and its encoders
// really compress: not raw video, the pass-through of decoded frames, nor
// the formats that only repack pixels (v210, Y41P, AYUV…).
bool offered_as_avi_compressor(AVCodecID id);

// The codec's place among those that converter users know by name, 0 the
// first; kNotWellKnown for every other codec.
constexpr int kNotWellKnown = 1 << 30;
int well_known_rank(AVCodecID id);

}  // namespace codecs

#endif
