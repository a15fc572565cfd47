// The video codecs the engine's AVI side carries into an OGM file: the
// ones its playback graph decodes with one of the two DivX decoders that
// the muxer takes out again.
#ifndef CONVKIT_MUX_GRAPH_VIDEO_CODECS_H
#define CONVKIT_MUX_GRAPH_VIDEO_CODECS_H

#include <cstdint>

namespace mux::graph {

enum class VideoCodec {
    mpeg4_part2,  // XVID, DIVX, DX50, FMP4, MP4V…: "DivX Decoder Filter"
    msmpeg4_v3,   // DIV3, MP43…: "DivX MPEG-4 DVD Video Decompressor "
    other,
};

// By the stream's biCompression, or its strh fccHandler when that is 0.
VideoCodec video_codec_of(std::uint32_t compression, std::uint32_t handler);

// The muxable fourccs, for a user told that a file's codec is not one.
const char* muxable_codecs_text();

}  // namespace mux::graph

#endif
