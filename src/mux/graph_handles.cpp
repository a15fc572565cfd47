/*
 * Gives the handles of a combine call back to the graph service in a fixed order, skipping null
 * ones, so that it also works after a set-up that stopped halfway.
 */
#include "mux/graph_handles.h"

namespace mux {
namespace {

template <typename Handle>
void drop(MediaGraph& graph, Handle*& handle) {
    if (handle != nullptr) graph.release(handle);
    // Clears the caller's own pointer, so a second release() does not drop the same reference
    // again.
    handle = nullptr;
}

}  // namespace

void GraphHandles::release(MediaGraph& graph) {
    drop(graph, video_output);
    for (Pin*& pin : multiplexer_pin) drop(graph, pin);
    drop(graph, writer_input);
    drop(graph, splitter_pins);
    drop(graph, multiplexer_pins);
    drop(graph, writer_pins);
    drop(graph, sink);
    drop(graph, writer);
    drop(graph, multiplexer);
    drop(graph, splitter);
    drop(graph, subtitles);
    drop(graph, renderer);
    drop(graph, decoder);
    drop(graph, builder);
    drop(graph, control);
    drop(graph, event);
    drop(graph, filters);
    drop(graph, seeking);
}

}  // namespace mux
