#include "library/file_size.h"

#include <cstdio>
#include <limits>

#include "convkit/convkit.h"
#include "platform/file_kind.h"
#include "platform/large_file.h"
#include "platform/owned_file.h"

namespace library {

std::int32_t size_as_int32(std::int64_t length) {
    if (length < 0 || length > std::numeric_limits<std::int32_t>::max()) return -1;
    return static_cast<std::int32_t>(length);
}

}  // namespace library

int getfilesize(char* name, long* size) {
    // A FIFO is refused unopened (an open waits for a writer) and answers as
    // a file that cannot be opened: a pipe has no size to report.
    const platform::OwnedFile file(platform::open_for_reading(name, "rb"));
    if (!file) return -1;
    // The C library opens a folder for reading on POSIX, where the Windows
    // runtime refuses it: both builds answer that it cannot be opened.
    if (platform::file_kind(file.get()) == platform::FileKind::folder) return -1;
    *size = library::size_as_int32(platform::length_by_seeking(file.get()));
    return 0;
}
