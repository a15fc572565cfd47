/*
 * Binds the Ogg and Vorbis entry points on construction and releases them on destruction,
 * recording separately whether the modules loaded and whether the table is complete.
 */
#include "mux/ogm/ogg_libraries.h"

namespace mux::graph {

OggLibraries::OggLibraries(platform::ModuleLoader& loader) : loader_(loader) {
    loaded_ = ogg::bind_ogg_libraries(loader_, &handles_, table_) == 0;
    // The engine calls a subset of what the cutter calls.
    ok_ = loaded_ && ogg::has_cutter_entries(table_);
}

OggLibraries::~OggLibraries() {
    // Depends on loaded_, not ok_: modules that loaded but lack entries are released too.
    if (loaded_) ogg::release_ogg_libraries(loader_, &handles_, table_);
}

const char* OggLibraries::error() const {
    if (ok_) return "";
    if (!loaded_) return "libogg and libvorbis cannot be loaded (Debian packages libogg0, libvorbis0a, libvorbisenc2)";
    return "the installed libogg or libvorbis lacks entry points the muxer needs";
}

}  // namespace mux::graph
