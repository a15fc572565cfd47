#include <windows.h>

#include <cstring>

#include "platform/file_names.h"
#include "platform/path_separators.h"

namespace platform {

std::size_t file_name_start(const std::string& name) {
    std::size_t start = 0;
    // No byte of a UTF-8 character is a separator's; in the ANSI code page
    // a lead byte's trail byte may be.
    const bool by_code_page = current_name_form() == NameForm::system;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (by_code_page && IsDBCSLeadByte(byte) && i + 1 < name.size())
            ++i;  // the trail byte is part of the character
        else if (std::strchr(kPathSeparators, byte) != nullptr)
            start = i + 1;
    }
    return start;
}

}  // namespace platform
