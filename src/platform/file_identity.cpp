#include "platform/file_identity.h"

#include <string>

#include "platform/path_separators.h"

namespace platform {
namespace {

// Where a name leads: the file itself, or, for a name not yet there, its
// folder and the last part of the name.
struct Destination {
    bool known = false;
    FileIdentity identity;
    std::string leaf;
};

std::string folded(std::string name) {
#if defined(_WIN32)
    // Windows file names compare without regard to (ASCII) case.
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
#endif
    return name;
}

Destination destination_of(const char* path) {
    Destination destination;
    if (identify_path(path, destination.identity) == PathLookup::found) {
        destination.known = true;
        return destination;
    }
    const std::string text = path;
    const std::size_t leaf = file_name_start(text);
    const std::string folder = leaf == 0 ? "." : text.substr(0, leaf);
    destination.known = identify_path(folder.c_str(), destination.identity) == PathLookup::found;
    destination.leaf = folded(text.substr(leaf));
    return destination;
}

}  // namespace

bool same_file(const char* a, const char* b) {
    const Destination first = destination_of(a), second = destination_of(b);
    return first.known && second.known && first.identity == second.identity && first.leaf == second.leaf;
}

}  // namespace platform
