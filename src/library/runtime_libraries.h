// The libraries that convkit loads at run time, as this machine resolves
// them: what `convkit --version` and convkit_libraries_find report.
#ifndef CONVKIT_LIBRARY_RUNTIME_LIBRARIES_H
#define CONVKIT_LIBRARY_RUNTIME_LIBRARIES_H

#include <string>
#include <vector>

#include "platform/module_loader.h"

namespace library {

struct FoundLibrary {
    std::string name;  // "libvorbis"
    // "Xiph.Org libVorbis 1.3.7 (/usr/lib/.../libvorbis.so.0.4.9)": the
    // version the library reports and the file it was loaded from; "found"
    // for one that reports none (libogg); "not found"; "not used by this
    // build" for one the build never loads.
    std::string found;
};

// libogg, libvorbis and libavcodec, each loaded through `loader` under the
// module name the families use and asked; libogg and libvorbis are released
// again, libavcodec stays loaded for the process, as the compressor lists
// keep it.
std::vector<FoundLibrary> runtime_libraries(platform::ModuleLoader& loader);

// The file that holds `address` (a loaded module's function), its links
// resolved: its name carries the library's file version (libogg.so.0.8.5),
// which libogg offers no other way. Empty when it cannot be told.
std::string module_file(void* address);

// The module under which the compressor lists load libavcodec; null where
// the build never loads it.
const char* libavcodec_module();

}  // namespace library

#endif
