/*
 * Asks the dynamic linker which loaded file holds an address and resolves that file's symbolic
 * links to a full path.
 */
#include <dlfcn.h>

#include <climits>
#include <cstdlib>

#include "codecs/posix/libavcodec_module.h"
#include "library/runtime_libraries.h"

namespace library {

std::string module_file(void* address) {
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "";
    char resolved[PATH_MAX];
    // Falls back to the linker's own name when the links cannot be resolved.
    return realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname;
}

const char* libavcodec_module() { return codecs::libavcodec_module_name(); }

}  // namespace library
