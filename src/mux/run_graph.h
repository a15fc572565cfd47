// Running the built graph: once over the whole material, or twice — start
// to split, split to end — into two parts that take their names at the end.
#ifndef CONVKIT_MUX_RUN_GRAPH_H
#define CONVKIT_MUX_RUN_GRAPH_H

#include <cstdint>

#include "mux/graph_handles.h"
#include "mux/media_graph.h"
#include "mux/mux_files.h"

namespace mux {

// Two runs when the split position lies strictly between the graph's
// current and stop positions, else one. The combine result (combine.h).
// A run that fails takes the file it created with it, and a split that
// fails both parts.
GraphResult run_graph(MediaGraph& graph, const GraphHandles& held, const MuxFiles& files, std::int64_t split);

}  // namespace mux

#endif
