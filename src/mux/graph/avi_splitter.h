// Rendering an AVI file: "AVI Splitter" with one output pin per stream,
// and for each stream the filters that would play it. Video goes through a
// decoder chosen by its fourcc (see video_decoder_name), the subtitle
// filter when a subtitle file lies beside the AVI, and "Video Renderer";
// audio through a decoder for compressed formats to the sound device.
#ifndef CONVKIT_MUX_GRAPH_AVI_SPLITTER_H
#define CONVKIT_MUX_GRAPH_AVI_SPLITTER_H

#include <cstdint>
#include <string>

#include "mux/graph/filter_graph.h"

namespace mux::graph {

// The decoder that plays video of this fourcc (case does not matter):
// "DivX Decoder Filter" for MPEG-4 Part 2 (XVID, DIVX, DX50, FMP4…),
// "DivX MPEG-4 DVD Video Decompressor " for MS-MPEG-4 v3 (DIV3, MP43…),
// "Color Space Converter" for uncompressed video, else one named after
// the fourcc ("cvid Video Decoder").
std::u16string video_decoder_name(std::uint32_t fourcc);

// The fourcc's four characters, each outside printable ASCII as '?'.
std::string fourcc_text(std::uint32_t fourcc);

// Whether a subtitle file named as the AVI with .srt, .sub, .ssa or .ass
// for its extension lies beside it.
bool has_subtitle_file(const std::string& avi_path);

// Adds the AVI's playback filters. Adds nothing and throws a GraphFailure
// saying why when the file cannot be read, is no AVI, or its video has no
// frames.
GraphResult render_avi(FilterSet& graph, const std::string& path);

}  // namespace mux::graph

#endif
