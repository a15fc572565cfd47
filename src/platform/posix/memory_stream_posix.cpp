#include <cstdio>

#include "platform/memory_stream.h"

namespace platform {

OwnedFile open_memory_stream(const void* bytes, std::size_t size) {
    // fmemopen reads what it is given; it only wants it writable in name.
    return OwnedFile(size == 0 ? std::tmpfile() : fmemopen(const_cast<void*>(bytes), size, "rb"));
}

}  // namespace platform
