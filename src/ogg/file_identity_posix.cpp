/*
 * Resolves each path with stat to a device and inode, so links and different spellings of one file
 * compare equal. A path that stat fails on is represented by its folder's identity plus its last
 * name part; if the folder fails too, the answer is false.
 */
#include <sys/stat.h>

#include <string>

#include "ogg/file_identity.h"

namespace ogg {
namespace {

struct Identity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;  // the last part of the name when only the folder exists
};

Identity identify(const char* path) {
    Identity identity;
    struct stat info;
    if (stat(path, &info) == 0) {
        identity.known = true;
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
        return identity;
    }
    const std::string text = path;
    const std::size_t slash = text.find_last_of('/');
    // Keeping the slash makes "/a.ogg" look in "/" rather than in an empty path.
    const std::string folder = slash == std::string::npos ? "." : text.substr(0, slash + 1);
    if (stat(folder.c_str(), &info) != 0) return identity;
    identity.known = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.name = slash == std::string::npos ? text : text.substr(slash + 1);
    return identity;
}

}  // namespace

bool same_file(const char* a, const char* b) {
    const Identity first = identify(a), second = identify(b);
    return first.known && second.known && first.device == second.device && first.inode == second.inode &&
           first.name == second.name;
}

}  // namespace ogg
