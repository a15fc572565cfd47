// The platform's part of SafeOutput: where a name leads, and creating files
// (replace_file.h puts them in place).
#ifndef CONVKIT_PLATFORM_OUTPUT_PLACE_H
#define CONVKIT_PLATFORM_OUTPUT_PLACE_H

#include <cstdio>
#include <string>

namespace platform {

struct OutputPlace {
    // Written directly: no regular file (a device, a pipe), a file this
    // user may not write (so that opening it fails as "wb" would), or a
    // name that cannot be looked at.
    bool direct = true;
    // The file written, links followed; the name itself when it is absent.
    std::string path;
};

OutputPlace output_place(const char* name);

// Creates `path`, which must not exist yet, for binary writing, with the
// access rights of `like` when that file exists. Null when it cannot be
// created; `exists` then says whether something had that name already.
std::FILE* create_new_file(const std::string& path, const std::string& like, bool& exists);

unsigned long process_id();

}  // namespace platform

#endif
