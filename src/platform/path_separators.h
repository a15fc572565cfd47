// The characters that end a folder's part of a file name.
#ifndef CONVKIT_PLATFORM_PATH_SEPARATORS_H
#define CONVKIT_PLATFORM_PATH_SEPARATORS_H

namespace platform {

#if defined(_WIN32)
constexpr const char* kPathSeparators = "\\/:";
#else
constexpr const char* kPathSeparators = "/";
#endif

}  // namespace platform

#endif
