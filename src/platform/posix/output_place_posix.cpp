#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/output_place.h"

namespace platform {

OutputPlace output_place(const char* name) {
    OutputPlace place;
    place.path = name;
    // /dev/stdout and /proc/self/fd/N lead to whatever the descriptor is
    // open on; a file there is written in place, never replaced.
    if (std::strncmp(name, "/dev/", 5) == 0 || std::strncmp(name, "/proc/", 6) == 0) return place;
    struct stat info;
    if (lstat(name, &info) != 0) {
        place.direct = errno != ENOENT;
        return place;
    }
    if (S_ISLNK(info.st_mode)) {
        char* resolved = realpath(name, nullptr);
        // A link that leads nowhere yet: "wb" creates the file it names.
        if (resolved == nullptr) return place;
        place.path = resolved;
        std::free(resolved);
        if (stat(place.path.c_str(), &info) != 0) return place;
    }
    place.direct = !S_ISREG(info.st_mode) || access(place.path.c_str(), W_OK) != 0;
    return place;
}

std::FILE* create_new_file(const std::string& path, const std::string& like, bool& exists) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    exists = fd < 0 && errno == EEXIST;
    if (fd < 0) return nullptr;
    struct stat info;
    if (stat(like.c_str(), &info) == 0) fchmod(fd, info.st_mode & 07777);
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        ::unlink(path.c_str());
    }
    return file;
}

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

}  // namespace platform
