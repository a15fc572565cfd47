// The files of one combine call, and the check that keeps an output from
// being one of the inputs under any spelling or link (see
// platform/file_identity.h): writing it would destroy that input.
#ifndef CONVKIT_MUX_MUX_FILES_H
#define CONVKIT_MUX_MUX_FILES_H

#include "platform/file_identity.h"

namespace mux {

struct MuxFiles {
    const char* avi;
    const char* ogg;
    const char* out;  // where the file writer writes
};

inline bool is_input(const char* output, const MuxFiles& files) {
    return platform::same_file(output, files.avi) || platform::same_file(output, files.ogg);
}

}  // namespace mux

#endif
