#include "codecs/libavcodec_functions.h"

#include <dlfcn.h>

#include <string>

namespace codecs {
namespace {

// The library of the major version the headers describe: the layout of
// AVCodec that the table reads is only fixed within one major version.
std::string soname(const char* base, int major) { return std::string(base) + ".so." + std::to_string(major); }

template <typename Function>
bool bind(void* library, const char* name, Function& slot) {
    slot = reinterpret_cast<Function>(dlsym(library, name));
    return slot != nullptr;
}

const LibavcodecFunctions* load() {
    static LibavcodecFunctions functions;
    void* avutil = dlopen(soname("libavutil", LIBAVUTIL_VERSION_MAJOR).c_str(), RTLD_NOW | RTLD_LOCAL);
    void* avcodec = dlopen(soname("libavcodec", LIBAVCODEC_VERSION_MAJOR).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (avutil == nullptr || avcodec == nullptr) return nullptr;
    const bool bound = bind(avcodec, "av_codec_iterate", functions.av_codec_iterate) &&
                       bind(avcodec, "av_codec_is_encoder", functions.av_codec_is_encoder) &&
                       bind(avcodec, "avcodec_get_hw_config", functions.avcodec_get_hw_config) &&
                       bind(avutil, "av_log_get_level", functions.av_log_get_level) &&
                       bind(avutil, "av_log_set_level", functions.av_log_set_level) &&
                       bind(avutil, "av_hwdevice_ctx_create", functions.av_hwdevice_ctx_create) &&
                       bind(avutil, "av_buffer_unref", functions.av_buffer_unref);
    return bound ? &functions : nullptr;
}

}  // namespace

const LibavcodecFunctions* libavcodec_functions() {
    // The libraries stay loaded: the encoder table keeps pointers into them.
    static const LibavcodecFunctions* const functions = load();
    return functions;
}

}  // namespace codecs
