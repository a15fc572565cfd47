// What an open stream reads: a regular file, a folder, a pipe, or anything
// else (a device, a socket). The C library opens all of them for reading on
// POSIX, but only a regular file has a length to seek to: a folder's end
// position is a hash cookie (INT64_MAX on ext4), a device's is 0 however
// much it gives.
#ifndef CONVKIT_PLATFORM_FILE_KIND_H
#define CONVKIT_PLATFORM_FILE_KIND_H

#include <cstdio>

namespace platform {

enum class FileKind { regular, folder, pipe, other };

// `other` also when the kind cannot be told.
FileKind file_kind(std::FILE* stream);
// The same for the file a name reaches, told without opening it; `other`
// also when there is none.
FileKind path_kind(const char* path);

// fopen(name, mode) for reading, but a FIFO is refused without being opened
// (null, errno ESPIPE): an open for reading waits for a writer as long as
// there is none, and one that meets a writer waiting lets it write into a
// pipe that is closed again at once, which kills it with SIGPIPE.
std::FILE* open_for_reading(const char* name, const char* mode);

}  // namespace platform

#endif
