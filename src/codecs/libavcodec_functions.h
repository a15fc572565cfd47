// The few libavcodec and libavutil functions the encoder table calls,
// loaded on first use rather than linked. Linking would make every program
// that loads convkit — the tool answering an AVI or AC-3 question, a host
// probing a file — pay for loading libavcodec and the dozens of codec
// libraries behind it; only the compressor lists need it.
#ifndef CONVKIT_CODECS_LIBAVCODEC_FUNCTIONS_H
#define CONVKIT_CODECS_LIBAVCODEC_FUNCTIONS_H

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
#include <libavutil/log.h>
}

namespace codecs {

struct LibavcodecFunctions {
    decltype(&::av_codec_iterate) av_codec_iterate = nullptr;
    decltype(&::av_codec_is_encoder) av_codec_is_encoder = nullptr;
    decltype(&::avcodec_get_hw_config) avcodec_get_hw_config = nullptr;
    decltype(&::av_log_get_level) av_log_get_level = nullptr;
    decltype(&::av_log_set_level) av_log_set_level = nullptr;
    decltype(&::av_hwdevice_ctx_create) av_hwdevice_ctx_create = nullptr;
    decltype(&::av_buffer_unref) av_buffer_unref = nullptr;
};

// The functions of the libavcodec and libavutil whose major versions this
// build was compiled against, loaded once per process and kept loaded;
// null when either library or any function is missing (then no encoder is
// listed).
const LibavcodecFunctions* libavcodec_functions();

}  // namespace codecs

#endif
