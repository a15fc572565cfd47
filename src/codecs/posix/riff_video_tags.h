// The RIFF (AVI) fourcc of a libavcodec codec.
#ifndef CONVKIT_CODECS_POSIX_RIFF_VIDEO_TAGS_H
#define CONVKIT_CODECS_POSIX_RIFF_VIDEO_TAGS_H

#include <cstdint>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace codecs {

// The fourcc that an AVI writer puts in the stream header for video of this
// codec, or 0 when AVI has none for it (raw RGB is BI_RGB, also 0).
std::uint32_t riff_video_tag(AVCodecID id);

}  // namespace codecs

#endif
