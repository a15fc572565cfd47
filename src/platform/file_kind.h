// What an open stream reads: a regular file, a folder, or anything else (a
// device, a pipe, a socket). The C library opens all of them for reading on
// POSIX, but only a regular file has a length to seek to: a folder's end
// position is a hash cookie (INT64_MAX on ext4), a device's is 0 however
// much it gives.
#ifndef CONVKIT_PLATFORM_FILE_KIND_H
#define CONVKIT_PLATFORM_FILE_KIND_H

#include <cstdio>

namespace platform {

enum class FileKind { regular, folder, other };

// `other` also when the kind cannot be told.
FileKind file_kind(std::FILE* stream);
// The same for the file a name names, without opening it; `other` also
// when there is none.
FileKind path_kind(const char* path);

}  // namespace platform

#endif
