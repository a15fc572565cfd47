/*
 * Maps 64-bit seek and tell onto each platform's C library; the length is built from both.
 */
#include "platform/large_file.h"

namespace platform {

int seek64(std::FILE* file, std::int64_t offset, int whence) {
#if defined(_WIN32)
    return _fseeki64(file, offset, whence);
#else
    // With a 32-bit off_t the cast below could cut offsets from 2 GiB up.
    static_assert(sizeof(off_t) == 8, "build with 64-bit file offsets");
    return fseeko(file, static_cast<off_t>(offset), whence);
#endif
}

std::int64_t tell64(std::FILE* file) {
#if defined(_WIN32)
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}

std::int64_t length_by_seeking(std::FILE* file) {
    // After a failed seek, the position told would not be the length.
    if (seek64(file, 0, SEEK_END) != 0) return -1;
    return tell64(file);
}

}  // namespace platform
