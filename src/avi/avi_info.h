// Frame rate, frame count and running time of an AVI file, and the key
// frame nearest to a time: get_avi_info and get_nearest_keyframe over any
// AviFileService.
#ifndef CONVKIT_AVI_AVI_INFO_H
#define CONVKIT_AVI_AVI_INFO_H

#include <cstdint>

#include "avi/avi_facts.h"
#include "avi/avi_file_service.h"

namespace avi {

// get_avi_info's three answers for a file of these facts.
struct AviInfoFigures {
    double frame_rate = 1.0;
    long frame_count = 0;
    long duration = 0;
};
AviInfoFigures avi_info_figures(const AviFileFacts& facts);

// Writes all three results on every call; returns 0. A file that does not
// open reads as 1.0 frames per second, 0 frames, 0 seconds.
int avi_info(AviFileService& service, const char* name, double* frame_rate, long* frame_count,
             long* duration);

// The time in whole seconds becomes a target frame at the whole-number
// rate; the answer is the nearer of the key frames found searching back
// from target - 1 and forward from target + 1, the later one on a tie.
// `frame_rate` is 1.0 until the file's facts are read. `key_frame` is
// written only when the first video stream opens. Returns 0.
int nearest_keyframe(AviFileService& service, const char* name, std::int32_t seconds, long* key_frame,
                     double* frame_rate);

}  // namespace avi

#endif
