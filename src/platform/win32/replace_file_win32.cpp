/*
 * MoveFileExA without MOVEFILE_COPY_ALLOWED fails across volumes instead of copying.
 */
#include <windows.h>

#include "platform/replace_file.h"

namespace platform {

bool replace_file(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace platform
