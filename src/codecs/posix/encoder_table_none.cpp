// A build without libavcodec offers no video encoder: both compressor lists
// are empty.
#include "codecs/posix/encoder_table.h"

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

}  // namespace codecs
