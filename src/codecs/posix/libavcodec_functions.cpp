#include "codecs/posix/libavcodec_functions.h"

#include <string>

#include "codecs/posix/libavcodec_module.h"

namespace codecs {
namespace {

// FFmpeg's module name for a library of one major version ("avcodec-59.dll"),
// which the build maps onto the soname of the library it found. Only that
// major version is asked for: the layout of AVCodec that the table reads is
// fixed within one major version only, so a library whose version differs
// from the headers' is never loaded.
}  // namespace

bool bind_libavcodec_functions(platform::ModuleLoader& loader, LibavcodecFunctions& functions) {
    void* avutil = loader.load(platform::ffmpeg_module_name("avutil", LIBAVUTIL_VERSION_MAJOR).c_str());
    void* avcodec = loader.load(libavcodec_module_name());
    const bool bound = avutil != nullptr && avcodec != nullptr &&
                       platform::bind_entry(loader, avcodec, "av_codec_iterate", functions.av_codec_iterate) &&
                       platform::bind_entry(loader, avcodec, "av_codec_is_encoder", functions.av_codec_is_encoder) &&
                       platform::bind_entry(loader, avcodec, "avcodec_get_hw_config", functions.avcodec_get_hw_config) &&
                       platform::bind_entry(loader, avutil, "av_log_get_level", functions.av_log_get_level) &&
                       platform::bind_entry(loader, avutil, "av_log_set_level", functions.av_log_set_level) &&
                       platform::bind_entry(loader, avutil, "av_hwdevice_ctx_create", functions.av_hwdevice_ctx_create) &&
                       platform::bind_entry(loader, avutil, "av_buffer_unref", functions.av_buffer_unref);
    if (bound) return true;
    loader.release(avcodec);
    loader.release(avutil);
    return false;
}

const char* libavcodec_module_name() {
    static const std::string name = platform::ffmpeg_module_name("avcodec", LIBAVCODEC_VERSION_MAJOR);
    return name.c_str();
}

const LibavcodecFunctions* libavcodec_functions() {
    // The libraries stay loaded: the encoder table keeps pointers into them.
    static const LibavcodecFunctions* const functions = [] {
        static LibavcodecFunctions bound;
        return bind_libavcodec_functions(platform::default_module_loader(), bound) ? &bound : nullptr;
    }();
    return functions;
}

}  // namespace codecs
