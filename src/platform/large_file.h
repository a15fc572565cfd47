// 64-bit positions on the C library's buffered streams.
//
// The interface speaks of 32-bit sizes, but the files behind it (AVI past
// 4 GiB, long AC-3 captures) do not stop there: every seek and tell in the
// library goes through these so that no position is silently truncated.
#ifndef CONVKIT_PLATFORM_LARGE_FILE_H
#define CONVKIT_PLATFORM_LARGE_FILE_H

#include <cstdint>
#include <cstdio>

namespace platform {

// Seeks like fseek, with a 64-bit offset; 0 on success.
int seek64(std::FILE* file, std::int64_t offset, int whence);

// The stream's position, or -1 when it cannot be told.
std::int64_t tell64(std::FILE* file);

// Length of the file behind `file` by seeking to its end; the position is
// left at the end. -1 when the end cannot be reached or told.
std::int64_t length_by_seeking(std::FILE* file);

// Where the first byte at or after `offset` that the file system stores
// lies: the bytes before it are a hole and read as zeros. `offset` itself
// when the file system cannot tell (or keeps no holes), the file's length
// when only a hole follows. The stream's position is left as it was.
std::int64_t next_stored_byte(std::FILE* file, std::int64_t offset);

// Reads up to `size` bytes at `offset` of the file behind `file`, past the
// stream's buffer, and gives how many it read (fewer at the file's end, 0
// on an error). Several threads may read one file so at once. The stream's
// own position is the C library's to keep only where the platform reads by
// position alone (POSIX): elsewhere it is unknown afterwards, and the
// stream is sought before it is read again.
std::size_t read_at(std::FILE* file, std::int64_t offset, void* into, std::size_t size);

}  // namespace platform

#endif
