#include <io.h>
#include <windows.h>

#include "platform/large_file.h"

namespace platform {

// ReadFile at an offset given in its OVERLAPPED, on the stream's own handle;
// on a handle opened for synchronous reading it waits, and moves the handle's
// position as it goes, which is why the stream is sought afterwards.
std::size_t read_at(std::FILE* file, std::int64_t offset, void* into, std::size_t size) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE) return 0;
    auto* bytes = static_cast<unsigned char*>(into);
    std::size_t got = 0;
    while (got < size) {
        const std::uint64_t at = static_cast<std::uint64_t>(offset) + got;
        OVERLAPPED where = {};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const std::size_t want = size - got < (DWORD{1} << 30) ? size - got : (DWORD{1} << 30);
        DWORD part = 0;
        if (!ReadFile(handle, bytes + got, static_cast<DWORD>(want), &part, &where) || part == 0) break;
        got += part;
    }
    return got;
}

}  // namespace platform
