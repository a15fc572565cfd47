#include <unistd.h>

#include <cerrno>

#include "platform/large_file.h"

namespace platform {

std::int64_t next_stored_byte(std::FILE* file, std::int64_t offset) {
#if !defined(SEEK_DATA)
    (void)file;
    return offset;
#else
    // The descriptor's offset is the stream's, so it goes back where it was:
    // the C library may serve the next read from its buffer and then read on
    // from there.
    const int descriptor = fileno(file);
    const off_t before = lseek(descriptor, 0, SEEK_CUR);
    if (before < 0) return offset;
    const off_t data = lseek(descriptor, static_cast<off_t>(offset), SEEK_DATA);
    const int cause = errno;
    if (lseek(descriptor, before, SEEK_SET) != before) return offset;
    if (data >= 0) return data > offset ? data : offset;
    if (cause != ENXIO) return offset;
    // Nothing stored from `offset` on: the rest is one hole.
    const off_t end = lseek(descriptor, 0, SEEK_END);
    const std::int64_t length = end;
    return lseek(descriptor, before, SEEK_SET) == before && length > offset ? length : offset;
#endif
}

}  // namespace platform
