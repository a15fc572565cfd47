#include "platform/file_identity.h"

#include <string>

#include "platform/path_separators.h"

namespace platform {
namespace {

std::string folded(std::string name) {
#if defined(_WIN32)
    // Windows file names compare without regard to (ASCII) case.
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
#endif
    return name;
}

}  // namespace

FileDestination file_destination(const char* path) {
    FileDestination destination;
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

bool same_file(const char* a, const char* b) {
    const FileDestination first = file_destination(a), second = file_destination(b);
    return first.known && second.known && first.identity == second.identity && first.leaf == second.leaf;
}

}  // namespace platform
