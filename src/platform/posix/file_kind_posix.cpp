#include <sys/stat.h>

#include "platform/file_kind.h"

namespace platform {

FileKind file_kind(std::FILE* stream) {
    struct stat info;
    if (fstat(fileno(stream), &info) != 0) return FileKind::other;
    if (S_ISREG(info.st_mode)) return FileKind::regular;
    return S_ISDIR(info.st_mode) ? FileKind::folder : FileKind::other;
}

FileKind path_kind(const char* path) {
    struct stat info;
    if (stat(path, &info) != 0) return FileKind::other;
    if (S_ISREG(info.st_mode)) return FileKind::regular;
    return S_ISDIR(info.st_mode) ? FileKind::folder : FileKind::other;
}

}  // namespace platform
