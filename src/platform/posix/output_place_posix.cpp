#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/output_place.h"
#include "platform/path_separators.h"

namespace platform {
namespace {

// As many links as the kernel follows before it gives ELOOP.
constexpr int kMostLinks = 40;

std::string folder_of(const std::string& path) {
    const std::size_t leaf = file_name_start(path);
    if (leaf == 0) return ".";
    return leaf == 1 ? "/" : path.substr(0, leaf - 1);
}

// The rule of the kernel's fs.protected_symlinks, applied whether or not
// this machine turns it on: a link in a sticky folder that all may write
// is followed only by its owner, or when it belongs to the folder's owner.
bool may_follow(const std::string& link, const struct stat& link_info) {
    struct stat folder;
    if (stat(folder_of(link).c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link_info.st_uid == geteuid() || link_info.st_uid == folder.st_uid;
}

}  // namespace

OutputPlace output_place(const char* name) {
    OutputPlace place;
    place.path = name;
    // /dev/stdout and /proc/self/fd/N lead to whatever the descriptor is
    // open on; a file there is written in place, never replaced.
    if (std::strncmp(name, "/dev/", 5) == 0 || std::strncmp(name, "/proc/", 6) == 0) return place;
    struct stat info;
    // The links of the name's last part followed one by one, as open()
    // follows them, so that each is held to the rule for shared folders
    // and a link that leads nowhere yet gives the name its file is to have.
    for (int links = 0;; ++links) {
        if (lstat(place.path.c_str(), &info) != 0) {
            place.direct = errno != ENOENT;
            return place;
        }
        if (!S_ISLNK(info.st_mode)) break;
        if (links == kMostLinks) {
            place.refusal = ELOOP;
            return place;
        }
        if (!may_follow(place.path, info)) {
            place.refusal = EACCES;
            return place;
        }
        char target[PATH_MAX];
        const ssize_t length = readlink(place.path.c_str(), target, sizeof target);
        if (length <= 0 || length == static_cast<ssize_t>(sizeof target)) return place;
        const std::string next(target, static_cast<std::size_t>(length));
        const std::size_t leaf = file_name_start(place.path);
        place.path = next[0] == '/' || leaf == 0 ? next : place.path.substr(0, leaf) + next;
    }
    place.direct = !S_ISREG(info.st_mode) || access(place.path.c_str(), W_OK) != 0;
    return place;
}

bool name_fits(const std::string& path) {
    if (path.size() >= PATH_MAX) return false;
    const std::size_t leaf = file_name_start(path);
    errno = 0;
    long most = pathconf(folder_of(path).c_str(), _PC_NAME_MAX);
    if (most <= 0) most = NAME_MAX;
    return path.size() - leaf <= static_cast<std::size_t>(most);
}

std::FILE* create_new_file(const std::string& path, const std::string& like, bool& exists) {
    struct stat info;
    const bool liked = stat(like.c_str(), &info) == 0;
    // The umask narrows the rights at creation, so the file is never open
    // to more than its final rights allow; they are set exactly after.
    const mode_t rights = liked ? (info.st_mode & 0777) : 0666;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, rights);
    exists = fd < 0 && errno == EEXIST;
    if (fd < 0) return nullptr;
    if (liked) fchmod(fd, rights);
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        ::unlink(path.c_str());
    }
    return file;
}

bool keep_aside(const std::string& path, const std::string& keep, bool& renamed) {
    renamed = false;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return false;
    // Only a file is replaced; what took its place meanwhile stays.
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if (::link(path.c_str(), keep.c_str()) == 0) return true;
    if (errno == EEXIST || errno == ENOENT || errno == ENAMETOOLONG) return false;
    // No hard links here (FAT, some network and FUSE file systems).
    if (lstat(keep.c_str(), &info) == 0 || errno != ENOENT) {
        errno = EEXIST;
        return false;
    }
    renamed = std::rename(path.c_str(), keep.c_str()) == 0;
    return renamed;
}

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

}  // namespace platform
