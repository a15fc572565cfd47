/*
 * Sorts a stream by its fourccs: the MPEG-4 Part 2 test comes first, then a table of v3 codes, and
 * what matches neither is other.
 */
#include "mux/graph/video_codecs.h"

#include "formats/riff/mpeg4_vop.h"
#include "platform/byte_order.h"

namespace mux::graph {

using platform::fourcc;

VideoCodec video_codec_of(std::uint32_t compression, std::uint32_t handler) {
    if (formats::riff::is_mpeg4_visual(compression, handler)) return VideoCodec::mpeg4_part2;
    // The fourccs writers have given Microsoft's MPEG-4 v3 and its DivX 3 hacks.
    static constexpr std::uint32_t v3[] = {
        fourcc("DIV3"), fourcc("div3"), fourcc("MP43"), fourcc("mp43"), fourcc("DIV4"), fourcc("div4"),
        fourcc("DIV5"), fourcc("DIV6"), fourcc("MPG3"), fourcc("DVX3"), fourcc("AP41"), fourcc("COL1"),
    };
    // A handler of DIV3 counts here only when compression is 0. The comparison is exact, so a new
    // spelling needs its own entry above.
    const std::uint32_t code = compression != 0 ? compression : handler;
    for (const std::uint32_t known : v3)
        if (code == known) return VideoCodec::msmpeg4_v3;
    return VideoCodec::other;
}

const char* muxable_codecs_text() {
    return "MPEG-4 Part 2 (XVID, DIVX, DX50, FMP4, MP4V, M4S2, 3IV2…) and MS-MPEG-4 v3 (DIV3, MP43, DIV4…)";
}

}  // namespace mux::graph
