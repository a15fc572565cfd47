#include "mux/part_file.h"

#include "platform/path_separators.h"

namespace mux {
namespace {

// Where the index goes: the last '.' of the file's own name, else the end
// of the name. No lead or trail byte of a code page is a '.'.
std::size_t split_point(const std::string& name) {
    const std::size_t leaf = platform::file_name_start(name);
    const std::size_t dot = name.find_last_of('.');
    return dot != std::string::npos && dot >= leaf ? dot : name.size();
}

}  // namespace

std::string part_file_name(const char* name, int index) {
    std::string part = name;
    part.insert(split_point(part), std::to_string(index));
    return part;
}

}  // namespace mux
