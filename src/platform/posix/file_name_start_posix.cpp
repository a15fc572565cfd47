/*
 * Searches backwards for the last separator: "a/b.wav" gives 2, "a/" gives 2, its length.
 */
#include "platform/path_separators.h"

namespace platform {

std::size_t file_name_start(const std::string& name) {
    const std::size_t separator = name.find_last_of(kPathSeparators);
    return separator == std::string::npos ? 0 : separator + 1;
}

}  // namespace platform
