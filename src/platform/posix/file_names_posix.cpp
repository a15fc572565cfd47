// POSIX names are bytes in either form: UTF-8 is passed on as it is.
#include <sys/stat.h>

#include <cstdio>

#include "platform/file_names.h"

namespace platform {

std::FILE* open_named_file(const char* name, const char* mode) { return std::fopen(name, mode); }

bool remove_named_file(const char* name) { return std::remove(name) == 0; }

std::int64_t regular_file_size(const char* name) {
    struct stat info;
    if (stat(name, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<std::int64_t>(info.st_size);
}

}  // namespace platform
