#include "mux/part_file.h"

#include "platform/path_separators.h"
#include "platform/replace_file.h"

namespace mux {
namespace {

// Where the index goes: the last '.' of the file's own name, past its first
// character, else the end of the name.
std::size_t split_point(const std::string& name) {
    const std::size_t separator = name.find_last_of(platform::kPathSeparators);
    const std::size_t leaf = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = name.find_last_of('.');
    return dot != std::string::npos && dot > leaf ? dot : name.size();
}

}  // namespace

std::string part_file_name(const char* name, int index) {
    std::string part = name;
    part.insert(split_point(part), std::to_string(index));
    return part;
}

int rename_part_file(const char* name, int index) {
    return platform::replace_file(name, part_file_name(name, index).c_str()) ? 0 : -1;
}

}  // namespace mux
