// Bytes in memory as a C stream for reading, for the readers that take one
// (the AC-3 bit reader): a caller that holds the first bytes of a pipe asks
// what they are without writing them anywhere first.
#ifndef CONVKIT_PLATFORM_MEMORY_STREAM_H
#define CONVKIT_PLATFORM_MEMORY_STREAM_H

#include <cstddef>

#include "platform/owned_file.h"

namespace platform {

// A stream that reads `size` bytes from `bytes`, which must outlive it, and
// then ends; null when none can be made.
OwnedFile open_memory_stream(const void* bytes, std::size_t size);

}  // namespace platform

#endif
