#include <cstdio>

#include "platform/memory_stream.h"

namespace platform {

// The C runtime has no stream over memory: the bytes go to a temporary
// file, which is removed when the stream closes.
OwnedFile open_memory_stream(const void* bytes, std::size_t size) {
    OwnedFile file(std::tmpfile());
    if (file == nullptr) return file;
    if (std::fwrite(bytes, 1, size, file.get()) != size || std::fseek(file.get(), 0, SEEK_SET) != 0) return nullptr;
    return file;
}

}  // namespace platform
