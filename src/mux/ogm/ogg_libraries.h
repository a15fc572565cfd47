// libogg and libvorbis for one muxing run: loaded through the module
// loader into a table of the run's own, released when the object goes.
#ifndef CONVKIT_MUX_OGM_OGG_LIBRARIES_H
#define CONVKIT_MUX_OGM_OGG_LIBRARIES_H

#include "convkit/convkit.h"
#include "platform/module_loader.h"
#include "ogg/ogg_function_table.h"

namespace mux::graph {

class OggLibraries {
public:
    explicit OggLibraries(platform::ModuleLoader& loader);
    ~OggLibraries();
    OggLibraries(const OggLibraries&) = delete;
    OggLibraries& operator=(const OggLibraries&) = delete;

    // Whether the modules loaded and every entry the engine calls is there.
    bool ok() const { return ok_; }
    // Why not, for the user: which libraries are missing.
    const char* error() const;
    const ogg::OggFunctionTable& table() const { return table_; }

private:
    platform::ModuleLoader& loader_;
    OggLibraryHandles handles_{};
    ogg::OggFunctionTable table_{};
    bool loaded_ = false;
    bool ok_ = false;
};

}  // namespace mux::graph

#endif
