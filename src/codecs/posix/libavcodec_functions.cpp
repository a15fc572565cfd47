#include "codecs/posix/libavcodec_functions.h"

#include <string>

#include "platform/module_loader.h"

namespace codecs {
namespace {

// FFmpeg's module name for a library of one major version ("avcodec-59.dll"),
// which the build maps onto the soname of the library it found. Only that
// major version is asked for: the layout of AVCodec that the table reads is
// fixed within one major version only, so a library whose version differs
// from the headers' is never loaded.
std::string module_name(const char* base, int major) {
    return std::string(base) + "-" + std::to_string(major) + ".dll";
}

template <typename Function>
bool bind(platform::ModuleLoader& loader, void* library, const char* name, Function& slot) {
    slot = reinterpret_cast<Function>(loader.symbol(library, name));
    return slot != nullptr;
}

const LibavcodecFunctions* load(platform::ModuleLoader& loader) {
    static LibavcodecFunctions functions;
    void* avutil = loader.load(module_name("avutil", LIBAVUTIL_VERSION_MAJOR).c_str());
    void* avcodec = loader.load(module_name("avcodec", LIBAVCODEC_VERSION_MAJOR).c_str());
    if (avutil == nullptr || avcodec == nullptr) return nullptr;
    const bool bound = bind(loader, avcodec, "av_codec_iterate", functions.av_codec_iterate) &&
                       bind(loader, avcodec, "av_codec_is_encoder", functions.av_codec_is_encoder) &&
                       bind(loader, avcodec, "avcodec_get_hw_config", functions.avcodec_get_hw_config) &&
                       bind(loader, avutil, "av_log_get_level", functions.av_log_get_level) &&
                       bind(loader, avutil, "av_log_set_level", functions.av_log_set_level) &&
                       bind(loader, avutil, "av_hwdevice_ctx_create", functions.av_hwdevice_ctx_create) &&
                       bind(loader, avutil, "av_buffer_unref", functions.av_buffer_unref);
    return bound ? &functions : nullptr;
}

}  // namespace

const LibavcodecFunctions* libavcodec_functions() {
    // The libraries stay loaded: the encoder table keeps pointers into them.
    static const LibavcodecFunctions* const functions = load(platform::default_module_loader());
    return functions;
}

}  // namespace codecs
