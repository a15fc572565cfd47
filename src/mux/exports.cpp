// The exported muxer: binds the platform's media-graph service, and the one
// that muxes when it cannot build the graph.
#include <cstdint>
#include <new>

#include "convkit/convkit.h"
#include "mux/combine.h"
#include "mux/graph_results.h"
#include "platform/export_guard.h"

namespace {

// The muxer counts milliseconds in 32 bits (`long` is 64 bits on LP64
// systems): a time beyond them lies past any film's end, or before its
// start, and splits nothing.
std::int32_t split_time(long split_ms) {
    return split_ms > INT32_MAX || split_ms < INT32_MIN ? 0 : static_cast<std::int32_t>(split_ms);
}

// For the life of the process: whether the platform's graph was found
// unbuildable here, so that only the first call pays for trying it.
mux::FirstGraphRecord first_graph_record;

}  // namespace

int combine_avi_ogg(char* avi_file, char* ogg_file, char* out_file, long split_ms) {
    return platform::guard_export(mux::kUnexpected, [&]() -> mux::GraphResult {
        try {
            return mux::combine_avi_ogg(mux::default_media_graph(), mux::fallback_media_graph, first_graph_record,
                                        avi_file, ogg_file, out_file, split_time(split_ms));
        } catch (const std::bad_alloc&) {
            return mux::kOutOfMemory;
        }
    });
}
