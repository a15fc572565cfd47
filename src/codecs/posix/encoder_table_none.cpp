// A build without libavcodec offers no video encoder: both compressor lists
// are empty, and no libavcodec is ever loaded.
#include "codecs/posix/encoder_table.h"
#include "codecs/posix/libavcodec_module.h"

namespace codecs {

const std::vector<InstalledEncoder>& installed_video_encoders() {
    static const std::vector<InstalledEncoder> none;
    return none;
}

const std::vector<const InstalledEncoder*>& avi_compressors() {
    static const std::vector<const InstalledEncoder*> none;
    return none;
}

bool encoder_runs_here(const InstalledEncoder&) { return false; }

const char* libavcodec_module_name() { return nullptr; }

}  // namespace codecs
