// The file-level timing facts that every AVI analysis function starts from.
#ifndef CONVKIT_AVI_AVI_FACTS_H
#define CONVKIT_AVI_AVI_FACTS_H

#include <cstdint>

#include "avi/avi_file_service.h"

namespace avi {

struct AviFileFacts {
    // dwRate / dwScale in unsigned integer division: 30000/1001 gives 29.0.
    // Every conversion between time and frames uses this whole number, so
    // all three functions agree on it. 1.0 when the file does not open; 0.0
    // when dwScale is 0 (the division has no answer there).
    double frame_rate = 1.0;
    // dwLength, taken as the number of video frames; 0 when the file does
    // not open.
    std::uint32_t frame_count = 0;
};

// The facts of an open file's information.
AviFileFacts facts_from_info(const AviFileInfo& info);

// Opens `name` through `service`, reads its information and releases it
// again, all inside one init/exit pair: no handle outlives the call.
AviFileFacts read_avi_file_facts(AviFileService& service, const char* name);

}  // namespace avi

#endif
