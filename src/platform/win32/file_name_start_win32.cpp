#include <windows.h>

#include <cstring>

#include "platform/path_separators.h"

namespace platform {

std::size_t file_name_start(const std::string& name) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (IsDBCSLeadByte(byte) && i + 1 < name.size())
            ++i;  // the trail byte is part of the character
        else if (std::strchr(kPathSeparators, byte) != nullptr)
            start = i + 1;
    }
    return start;
}

}  // namespace platform
