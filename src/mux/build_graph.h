// The muxing graph: the AVI file's playback graph with its video decoder,
// display and subtitle filter taken out, the splitter's compressed video
// routed into the Ogg multiplexer, the multiplexer into a file writer, and
// the Ogg file's streams rendered into the multiplexer.
#ifndef CONVKIT_MUX_BUILD_GRAPH_H
#define CONVKIT_MUX_BUILD_GRAPH_H

#include <string>

#include "mux/graph_handles.h"
#include "mux/media_graph.h"

namespace mux {

// The three names in the graph's text.
struct WideNames {
    std::u16string avi, ogg, out;
};

// Builds the graph into `held`, which keeps whatever was obtained also when
// a step fails. The first failing step's result, else S_OK. Nothing is
// written yet: the file writer has no name until set_output_name().
GraphResult build_graph(MediaGraph& graph, const WideNames& names, GraphHandles& held);

// Points the built graph's file writer at `out`.
GraphResult set_output_name(MediaGraph& graph, const char16_t* out, GraphHandles& held);

}  // namespace mux

#endif
