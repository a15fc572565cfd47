// convkit --version: the library's version and the libraries that convkit
// loads at run time, as this machine resolves them.
#ifndef CONVKIT_TOOL_LIBRARY_VERSIONS_H
#define CONVKIT_TOOL_LIBRARY_VERSIONS_H

#include <string>
#include <vector>

#include "platform/module_loader.h"

namespace cli {

struct FoundLibrary {
    std::string name;  // "libvorbis"
    // "Xiph.Org libVorbis 1.3.7 (/usr/lib/.../libvorbis.so.0.4.9)": the
    // version the library reports and the file it was loaded from; "found"
    // for one that reports none (libogg); "not found".
    std::string found;
};

// libogg, libvorbis and libavcodec, each loaded through `loader` under the
// module name the library's families use, asked, and released again.
std::vector<FoundLibrary> runtime_libraries(platform::ModuleLoader& loader);

// Prints "convkit VERSION" and a "name: found" line per library, or one JSON
// object with "version" and a key per library.
void print_version(bool json);

}  // namespace cli

#endif
