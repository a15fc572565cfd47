// Which AVI video the engine carries, by the stream's fourccs.
#include <gtest/gtest.h>

#include "mux/graph/video_codecs.h"
#include "platform/byte_order.h"

namespace {

using mux::graph::VideoCodec;
using platform::fourcc;

// Each row gives video_codec_of the two fourccs of an AVI stream and the codec expected from them.
// A compression other than 0 decides alone: H264 stays other although its handler says XVID. The
// handler counts only when the compression is 0, and two zeros give other.
TEST(VideoCodecs, MpegFourPartTwoAndMsMpegFourV3AreMuxableOthersNot) {
    struct Row {
        std::uint32_t compression, handler;
        VideoCodec codec;
    };
    for (const Row& row : {
             Row{fourcc("XVID"), 0, VideoCodec::mpeg4_part2}, Row{fourcc("DX50"), fourcc("divx"), VideoCodec::mpeg4_part2},
             Row{fourcc("FMP4"), 0, VideoCodec::mpeg4_part2}, Row{fourcc("DIV3"), 0, VideoCodec::msmpeg4_v3},
             Row{fourcc("MP43"), fourcc("DIV3"), VideoCodec::msmpeg4_v3},
             // A writer that leaves biCompression 0 names the codec in strh only.
             Row{0, fourcc("DIVX"), VideoCodec::mpeg4_part2}, Row{0, fourcc("DIV3"), VideoCodec::msmpeg4_v3},
             Row{fourcc("H264"), fourcc("XVID"), VideoCodec::other}, Row{fourcc("cvid"), 0, VideoCodec::other},
             Row{0, 0, VideoCodec::other},
         })
        EXPECT_EQ(mux::graph::video_codec_of(row.compression, row.handler), row.codec)
            << std::hex << row.compression << " " << row.handler;
}

}  // namespace
