#include "mux/combine.h"

#include "formats/reference_time.h"
#include "mux/build_graph.h"
#include "mux/graph_results.h"
#include "mux/graph_handles.h"
#include "mux/mux_files.h"
#include "mux/run_graph.h"

namespace mux {
namespace {

// The component model for the call, and everything obtained from it; both
// are given back on every way out.
class GraphSession {
public:
    explicit GraphSession(MediaGraph& graph) : graph_(graph), initialized_(!failed(graph.initialize())) {}
    ~GraphSession() {
        handles.release(graph_);
        if (initialized_) graph_.uninitialize();
    }
    GraphSession(const GraphSession&) = delete;
    GraphSession& operator=(const GraphSession&) = delete;

    GraphHandles handles;

private:
    MediaGraph& graph_;
    bool initialized_;
};

// One call over `graph`; `unbuilt` tells whether it ended at a step of
// building the graph.
GraphResult combine_over(MediaGraph& graph, const char* avi_file, const char* ogg_file, const char* out_file,
                         std::int32_t split_ms, bool& unbuilt, const RunWatch& watch = {}) {
    unbuilt = false;
    if (avi_file == nullptr || ogg_file == nullptr || out_file == nullptr) return kPointer;
    const MuxFiles files{avi_file, ogg_file, out_file};
    if (is_input(out_file, files)) return kInvalidArgument;
    WideNames names;
    if (!graph.to_wide(avi_file, names.avi) || !graph.to_wide(ogg_file, names.ogg) ||
        !graph.to_wide(out_file, names.out))
        return kNameNotConvertible;

    // Not examined: without a usable component model the graph cannot be
    // created, and that step fails.
    GraphSession session(graph);
    GraphResult result = build_graph(graph, names, session.handles);
    if (failed(result)) {
        unbuilt = true;
        return result;
    }
    if (failed(result = set_output_name(graph, names.out.c_str(), session.handles))) return result;
    return run_graph(graph, session.handles, files, split_position(split_ms), watch);
}

// Whether the graph's system lacks the Ogg multiplexer filter itself, which
// every graph of the muxer needs: asked in a component model of its own,
// after the call, so that nothing of the call changes.
bool lacks_multiplexer(MediaGraph& graph) {
    if (failed(graph.initialize())) return false;
    Filter* multiplexer = nullptr;
    const GraphResult result = graph.create_ogg_multiplexer(multiplexer);
    if (!failed(result) && multiplexer != nullptr) graph.release(multiplexer);
    graph.uninitialize();
    return result == kNotRegistered;
}

}  // namespace

std::int64_t split_position(std::int32_t split_ms) {
    // Exact for every 32-bit count of milliseconds.
    return static_cast<std::int64_t>(static_cast<double>(split_ms) * static_cast<double>(formats::kUnitsPerMs));
}

GraphResult combine_avi_ogg(MediaGraph& graph, const char* avi_file, const char* ogg_file, const char* out_file,
                            std::int32_t split_ms, const std::function<bool(std::int64_t frames)>& watch) {
    bool unbuilt = false;
    return combine_over(graph, avi_file, ogg_file, out_file, split_ms, unbuilt, watch);
}

GraphResult combine_avi_ogg(MediaGraph& graph, const std::function<std::shared_ptr<MediaGraph>()>& fallback,
                            FirstGraphRecord& record, const char* avi_file, const char* ogg_file,
                            const char* out_file, std::int32_t split_ms) {
    bool unbuilt = false;
    if (record.unbuildable() && fallback)
        if (const std::shared_ptr<MediaGraph> second = fallback())
            return combine_over(*second, avi_file, ogg_file, out_file, split_ms, unbuilt);
    const GraphResult result = combine_over(graph, avi_file, ogg_file, out_file, split_ms, unbuilt);
    // The first graph is released and its component model left by now.
    const std::shared_ptr<MediaGraph> second = unbuilt && fallback ? fallback() : nullptr;
    if (second == nullptr) return result;
    const GraphResult second_result = combine_over(*second, avi_file, ogg_file, out_file, split_ms, unbuilt);
    if (lacks_multiplexer(graph)) record.set_unbuildable();
    return second_result;
}

}  // namespace mux
