// The module under which the compressor lists load libavcodec, for a caller
// that wants to tell which libavcodec they get.
#ifndef CONVKIT_CODECS_POSIX_LIBAVCODEC_MODULE_H
#define CONVKIT_CODECS_POSIX_LIBAVCODEC_MODULE_H

namespace codecs {

// FFmpeg's module name of the libavcodec major version this build was
// compiled against ("avcodec-59.dll"), as platform::ModuleLoader takes it;
// null in a build without libavcodec.
const char* libavcodec_module_name();

}  // namespace codecs

#endif
