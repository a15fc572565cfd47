/*
 * Reads at a given offset through pread, which leaves the descriptor's own offset unmoved.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/large_file.h"

namespace platform {

std::size_t read_at(std::FILE* file, std::int64_t offset, void* into, std::size_t size) {
    const int descriptor = fileno(file);
    auto* bytes = static_cast<unsigned char*>(into);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t part = pread(descriptor, bytes + got, size - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (part < 0 && errno == EINTR) continue;
        // End of file and errors both end the loop: 10 bytes wanted, 4 read, then 0, returns 4.
        if (part <= 0) break;
        got += static_cast<std::size_t>(part);
    }
    return got;
}

}  // namespace platform
