// Running the built graph: once over the whole material, or twice — start
// to split, split to end — into two parts that take their names at the end.
#ifndef CONVKIT_MUX_RUN_GRAPH_H
#define CONVKIT_MUX_RUN_GRAPH_H

#include <cstdint>
#include <functional>

#include "mux/graph_handles.h"
#include "mux/media_graph.h"
#include "mux/mux_files.h"

namespace mux {

// Two runs when the split position lies strictly between the graph's
// current and stop positions, else one. The combine result (combine.h).
// A run that fails takes the file it created with it, and a split that
// fails both parts.
//
// `watch`, when given, is asked on the calling thread every
// kWatchSliceMs of a run and once when it has completed, with the video
// frames written so far (both parts' of a split, as the graph counts them:
// -1 when it does not); its false stops the run as a graph that gives up
// does (kAbort), every file as it was.
using RunWatch = std::function<bool(std::int64_t frames)>;
constexpr std::int32_t kWatchSliceMs = 100;
GraphResult run_graph(MediaGraph& graph, const GraphHandles& held, const MuxFiles& files, std::int64_t split,
                      const RunWatch& watch = {});

}  // namespace mux

#endif
