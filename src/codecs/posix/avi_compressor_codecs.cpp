#include "codecs/posix/avi_compressor_codecs.h"

#include "codecs/posix/riff_video_tags.h"

namespace codecs {
namespace {

// Codecs with a RIFF fourcc whose encoders store each pixel as it is, only
// packed differently: AVI's "uncompressed" choice, which a host offers
// itself, not an installed compressor. Raw video and wrapped AVFrames have
// no fourcc of their own and are never offered anyway.
constexpr AVCodecID kPixelPackings[] = {
    AV_CODEC_ID_AYUV, AV_CODEC_ID_DPX,  AV_CODEC_ID_R10K, AV_CODEC_ID_R210, AV_CODEC_ID_V210,
    AV_CODEC_ID_V308, AV_CODEC_ID_V408, AV_CODEC_ID_V410, AV_CODEC_ID_Y41P, AV_CODEC_ID_YUV4,
};

// The codecs that video converters put first: today's delivery codecs and
// the MPEG-4 part 2 family that AVI files mostly hold, the MPEG and
// editing formats, then the lossless codecs used for intermediate files.
constexpr AVCodecID kWellKnown[] = {
    AV_CODEC_ID_H264,       AV_CODEC_ID_MPEG4,   AV_CODEC_ID_AV1,     AV_CODEC_ID_VP9,   AV_CODEC_ID_VP8,
    AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MJPEG, AV_CODEC_ID_DVVIDEO,
    AV_CODEC_ID_HUFFYUV,    AV_CODEC_ID_FFVHUFF, AV_CODEC_ID_FFV1,    AV_CODEC_ID_UTVIDEO, AV_CODEC_ID_MAGICYUV,
};

}  // namespace

bool offered_as_avi_compressor(AVCodecID id) {
    if (riff_video_tag(id) == 0) return false;
    for (AVCodecID packing : kPixelPackings)
        if (packing == id) return false;
    return true;
}

int well_known_rank(AVCodecID id) {
    for (int rank = 0; rank < static_cast<int>(sizeof kWellKnown / sizeof kWellKnown[0]); ++rank)
        if (kWellKnown[rank] == id) return rank;
    return kNotWellKnown;
}

}  // namespace codecs
