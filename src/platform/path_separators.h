// The characters that end a folder's part of a file name, and where a
// file's own name begins.
#ifndef CONVKIT_PLATFORM_PATH_SEPARATORS_H
#define CONVKIT_PLATFORM_PATH_SEPARATORS_H

#include <cstddef>
#include <string>

namespace platform {

#if defined(_WIN32)
constexpr const char* kPathSeparators = "\\/:";
#else
constexpr const char* kPathSeparators = "/";
#endif

// The offset of the file's own name in `name`: just after its last
// separator, 0 when it has none. Windows reads a name of the system form
// (file_names.h) by characters of the ANSI code page, where the second
// byte of a double-byte character may be 0x5C, a '\' only when it stands
// alone.
std::size_t file_name_start(const std::string& name);

}  // namespace platform

#endif
