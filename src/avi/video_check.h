// Whether a file is one that the AVI functions can answer for. The exports
// cannot tell: a file that does not open reads as 1.0 frames per second and
// no frames, one without video as rate 0. Callers that can report more (the
// tool) ask here first.
#ifndef CONVKIT_AVI_VIDEO_CHECK_H
#define CONVKIT_AVI_VIDEO_CHECK_H

#include <cstdint>

#include "avi/avi_facts.h"
#include "avi/avi_file_service.h"

namespace avi {

enum class VideoStatus {
    not_avi,   // the file does not open as an AVI file
    no_video,  // it opens, but has no video stream
    video,
};

struct VideoCheck {
    VideoStatus status = VideoStatus::not_avi;
    // The file's facts, as get_avi_info reads them; their frame_count is
    // what its headers promise.
    AviFileFacts facts;
    // How many frames, from the first on, the stream gives a size for: fewer
    // than facts.frame_count in a file cut short (a download that stopped).
    std::uint32_t frames_present = 0;
};

// Opens the file once through `service`, within one init/exit pair, takes
// its first video stream from it, and releases both again. The answer comes
// from the headers; only a file that ends before its chunks do has its
// frames counted, from the index.
VideoCheck check_video(AviFileService& service, const char* name);

}  // namespace avi

#endif
