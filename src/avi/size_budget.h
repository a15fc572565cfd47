// filesize2frame over any AviFileService: the key frame at which the video
// of an AVI file, with an audio track of a given bit rate, reaches a size.
#ifndef CONVKIT_AVI_SIZE_BUDGET_H
#define CONVKIT_AVI_SIZE_BUDGET_H

#include <cstdint>

#include "avi/avi_file_service.h"

namespace avi {

// Walks the video frames from the start, adding each frame's stored size
// and the audio for the time covered, until the total passes 99.5 % of
// `size_limit`; then writes to `frame` the key frame at or before the last
// frame that still fitted. `frame` is left alone when everything fits.
//
// Returns -1 for a negative limit (nothing is opened); otherwise the status
// of the last frame-size query, 0 when none was made, or the stream's open
// status when the file has frames but its video stream does not open.
//
// The limit is the caller's `long`: 32 bits in the DLL, 64 on POSIX, where
// the sums (kept in 64 bits) make limits past 2 GiB meaningful.
int filesize_to_frame(AviFileService& service, const char* name, std::int64_t size_limit,
                      std::int32_t audio_kbps, long* frame);

}  // namespace avi

#endif
