// What the DLL reads of an AVI file itself before handing it to the
// platform's AVIFile. AVIFile trusts its headers and index: on a file that
// is not a RIFF AVI it searches the whole file for one (minutes for a hole
// of some GiB), and on headers or indexes that do not hold together Wine's
// avifil32 asserts or faults, taking the host process with it. The RIFF
// reader that the POSIX build answers with looks first, so AVIFile only sees
// files whose layout it reads safely, and is never asked for a frame that
// its own index does not hold.
#ifndef CONVKIT_AVI_WIN32_AVIFILE_GUARD_H
#define CONVKIT_AVI_WIN32_AVIFILE_GUARD_H

#include <cstdint>

#include "avi/avi_file_service.h"

namespace avi {

enum class AvifileVerdict {
    cannot_open,  // no such file, or not readable
    not_avi,      // the RIFF reader finds no RIFF "AVI " chunk with hdrl and avih
    unsafe,       // a layout AVIFile would fault on or refuse
    no_timing,    // a stream with a zero scale or rate: answered from the headers alone
    accepted,
};

struct AvifileCheck {
    AvifileVerdict verdict = AvifileVerdict::cannot_open;
    // The first video stream's scale, rate and length as its strh gives
    // them; all zero without a video stream.
    AviFileInfo video;
    // The frames of the first video stream in the index AVIFile builds
    // (idx1, or its walk over the first movi list), counting only frames
    // whose data lies inside the file: no query at or past it goes to AVIFile.
    std::int32_t indexed_frames = 0;
};

AvifileCheck check_for_avifile(const char* name);

}  // namespace avi

#endif
