// The Ogg multiplexer filter and the file writer as the engine's graph
// holds them: their pins and what they take. What they write is the run's
// work (graph_run.h).
#ifndef CONVKIT_MUX_GRAPH_OGG_MULTIPLEXER_H
#define CONVKIT_MUX_GRAPH_OGG_MULTIPLEXER_H

#include <memory>

#include "mux/graph/filter_graph.h"

namespace mux::graph {

// A multiplexer outside any graph: one free input, then its output.
std::shared_ptr<FilterNode> make_ogg_multiplexer();

// Adds a free input after the pins there are, unless one is free already:
// a multiplexer always has one for the next stream.
void offer_free_input(FilterNode& multiplexer);

// A file writer outside any graph, with its one input and no file name.
std::shared_ptr<FilterNode> make_file_writer();

}  // namespace mux::graph

#endif
