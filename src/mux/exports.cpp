// The exported muxer: binds the platform's media-graph service, and the one
// that muxes when it cannot build the graph.
#include <cstdint>
#include <new>

#include "convkit/convkit.h"
#include "mux/combine.h"

namespace {

// E_OUTOFMEMORY: a part's name could not be built.
constexpr mux::GraphResult kOutOfMemory = static_cast<mux::GraphResult>(0x8007000Eu);

}  // namespace

int combine_avi_ogg(char* avi_file, char* ogg_file, char* out_file, long split_ms) {
    try {
        return mux::combine_avi_ogg(mux::default_media_graph(), mux::fallback_media_graph, avi_file, ogg_file,
                                    out_file, static_cast<std::int32_t>(split_ms));
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}
