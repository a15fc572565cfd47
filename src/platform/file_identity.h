// Which file a name or an open stream stands for, by the file system's own
// identity of it (device and inode; volume serial number and file index on
// Windows), never by the text of the name: links, "./" and, on Windows, case
// and slashes all lead to the same identity. Writers use it to refuse an
// output that would truncate their own input.
#ifndef CONVKIT_PLATFORM_FILE_IDENTITY_H
#define CONVKIT_PLATFORM_FILE_IDENTITY_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>

namespace platform {

struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
};

enum class PathLookup {
    found,    // `identity` holds the file's (or folder's) identity
    absent,   // nothing by that name: opening it for writing would create it
    unknown,  // it could not be looked at (no permission, a broken name…)
};

PathLookup identify_path(const char* path, FileIdentity& identity);

// The identity of the file behind an open stream; false when it cannot be told.
bool identify_stream(std::FILE* stream, FileIdentity& identity);

// Where a name leads: the file itself, or, for a name not yet there, its
// folder and the last part of the name (case folded on Windows).
struct FileDestination {
    bool known = false;  // false when neither could be looked at
    FileIdentity identity;
    std::string leaf;  // empty for an existing file
    bool operator<(const FileDestination& other) const {
        return std::tie(identity.volume, identity.index, leaf) <
               std::tie(other.identity.volume, other.identity.index, other.leaf);
    }
};

FileDestination file_destination(const char* path);

// True when `a` and `b` name the same existing file, or, when neither exists
// yet, the same name in the same folder (so that two outputs still to be
// created are caught too). False when it cannot be told.
bool same_file(const char* a, const char* b);

}  // namespace platform

#endif
