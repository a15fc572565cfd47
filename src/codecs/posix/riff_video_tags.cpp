#include "codecs/posix/riff_video_tags.h"

#include "codecs/compressor_manager.h"

namespace codecs {
namespace {

struct RiffTag {
    AVCodecID id;
    std::uint32_t tag;
};

// The codecs that libavcodec can encode and AVI can carry, with the fourcc
// that ffmpeg's AVI muxer writes for them (libavformat's RIFF table is not
// part of libavcodec's API). Where the encoder picks the code by pixel format
// or profile (Magic YUV, Ut Video, SpeedHQ, ProRes) the row holds the one for
// 8-bit 4:2:0 input. Codecs that AVI gets as 0 (HEVC, DNxHD, the image
// formats) have no row, nor has raw video, whose code is its pixel format's.
// tests/interop/codecs_riff_tags_test.cpp encodes a frame with the first
// encoder of every row and reads the code back with ffprobe.
constexpr RiffTag kRiffTags[] = {
    {AV_CODEC_ID_A64_MULTI, fourcc("a64m")},  {AV_CODEC_ID_A64_MULTI5, fourcc("a64m")},
    {AV_CODEC_ID_AMV, fourcc("AMVF")},        {AV_CODEC_ID_ASV1, fourcc("ASV1")},
    {AV_CODEC_ID_ASV2, fourcc("ASV2")},       {AV_CODEC_ID_AV1, fourcc("AV01")},
    {AV_CODEC_ID_AYUV, fourcc("AYUV")},       {AV_CODEC_ID_CFHD, fourcc("CFHD")},
    {AV_CODEC_ID_CINEPAK, fourcc("cvid")},    {AV_CODEC_ID_CLJR, fourcc("CLJR")},
    {AV_CODEC_ID_DIRAC, fourcc("drac")},      {AV_CODEC_ID_DPX, fourcc("dpx ")},
    {AV_CODEC_ID_DVVIDEO, fourcc("dvsd")},
    {AV_CODEC_ID_FFV1, fourcc("FFV1")},       {AV_CODEC_ID_FFVHUFF, fourcc("FFVH")},
    {AV_CODEC_ID_FLASHSV, fourcc("FSV1")},    {AV_CODEC_ID_FLV1, fourcc("FLV1")},
    {AV_CODEC_ID_H261, fourcc("H261")},       {AV_CODEC_ID_H263, fourcc("H263")},
    {AV_CODEC_ID_H263P, fourcc("H263")},      {AV_CODEC_ID_H264, fourcc("H264")},
    {AV_CODEC_ID_HAP, fourcc("Hap1")},        {AV_CODEC_ID_HUFFYUV, fourcc("HFYU")},
    {AV_CODEC_ID_JPEG2000, fourcc("mjp2")},   {AV_CODEC_ID_JPEGLS, fourcc("MJLS")},
    {AV_CODEC_ID_LJPEG, fourcc("LJPG")},      {AV_CODEC_ID_MAGICYUV, fourcc("M8Y0")},
    {AV_CODEC_ID_MJPEG, fourcc("MJPG")},      {AV_CODEC_ID_MPEG1VIDEO, fourcc("mpg1")},
    {AV_CODEC_ID_MPEG2VIDEO, fourcc("mpg2")}, {AV_CODEC_ID_MPEG4, fourcc("FMP4")},
    {AV_CODEC_ID_MSMPEG4V2, fourcc("MP42")},  {AV_CODEC_ID_MSMPEG4V3, fourcc("MP43")},
    {AV_CODEC_ID_MSVIDEO1, fourcc("MSVC")},   {AV_CODEC_ID_PNG, fourcc("MPNG")},
    {AV_CODEC_ID_PRORES, fourcc("apcn")},     {AV_CODEC_ID_R10K, fourcc("R10k")},
    {AV_CODEC_ID_R210, fourcc("r210")},       {AV_CODEC_ID_RPZA, fourcc("azpr")},
    {AV_CODEC_ID_SNOW, fourcc("SNOW")},       {AV_CODEC_ID_SPEEDHQ, fourcc("SHQ0")},
    {AV_CODEC_ID_SVQ1, fourcc("svq1")},       {AV_CODEC_ID_TARGA, fourcc("tga ")},
    {AV_CODEC_ID_THEORA, fourcc("theo")},     {AV_CODEC_ID_UTVIDEO, fourcc("ULY0")},
    {AV_CODEC_ID_V210, fourcc("v210")},       {AV_CODEC_ID_V308, fourcc("v308")},
    {AV_CODEC_ID_V408, fourcc("v408")},       {AV_CODEC_ID_V410, fourcc("v410")},
    {AV_CODEC_ID_VP8, fourcc("VP80")},        {AV_CODEC_ID_VP9, fourcc("VP90")},
    {AV_CODEC_ID_WMV1, fourcc("WMV1")},       {AV_CODEC_ID_WMV2, fourcc("WMV2")},
    {AV_CODEC_ID_Y41P, fourcc("Y41P")},       {AV_CODEC_ID_YUV4, fourcc("yuv4")},
    {AV_CODEC_ID_ZLIB, fourcc("ZLIB")},       {AV_CODEC_ID_ZMBV, fourcc("ZMBV")},
};

}  // namespace

std::uint32_t riff_video_tag(AVCodecID id) {
    for (const RiffTag& row : kRiffTags)
        if (row.id == id) return row.tag;
    return 0;
}

}  // namespace codecs
