/*
 * Tells files apart by device and inode number, which stat reads from a path and fstat from an
 * open stream. Both calls follow the same conversion, so their results compare equal for one file.
 */
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_identity.h"

namespace platform {
namespace {

FileIdentity identity_of(const struct stat& info) {
    FileIdentity identity;
    identity.volume = static_cast<std::uint64_t>(info.st_dev);
    identity.index = static_cast<std::uint64_t>(info.st_ino);
    return identity;
}

}  // namespace

PathLookup identify_path(const char* path, FileIdentity& identity) {
    struct stat info;
    // stat follows links, so a link that leads nowhere counts as absent too.
    if (stat(path, &info) != 0) return errno == ENOENT ? PathLookup::absent : PathLookup::unknown;
    identity = identity_of(info);
    return PathLookup::found;
}

bool identify_stream(std::FILE* stream, FileIdentity& identity) {
    struct stat info;
    if (fstat(fileno(stream), &info) != 0) return false;
    identity = identity_of(info);
    return true;
}

}  // namespace platform
