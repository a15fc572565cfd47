#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_kind.h"

namespace platform {
namespace {

FileKind kind_of(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return FileKind::regular;
    if (S_ISDIR(info.st_mode)) return FileKind::folder;
    return S_ISFIFO(info.st_mode) ? FileKind::pipe : FileKind::other;
}

}  // namespace

FileKind file_kind(std::FILE* stream) {
    struct stat info;
    return fstat(fileno(stream), &info) == 0 ? kind_of(info) : FileKind::other;
}

std::FILE* open_for_reading(const char* name, const char* mode) {
    if (path_kind(name) == FileKind::pipe) {
        errno = ESPIPE;
        return nullptr;
    }
    // The name may reach a FIFO by the time it is opened: opened without
    // waiting for a writer, the file is looked at once more.
    const int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    struct stat info;
    if (fstat(descriptor, &info) != 0 || S_ISFIFO(info.st_mode)) {
        close(descriptor);
        errno = ESPIPE;
        return nullptr;
    }
    // A device reads as it would through fopen, waiting for its data.
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* stream = fdopen(descriptor, mode);
    if (stream == nullptr) close(descriptor);
    return stream;
}

FileKind path_kind(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 ? kind_of(info) : FileKind::other;
}

}  // namespace platform
