// combine_avi_ogg over a media-graph service: the video of an AVI file and
// the streams of an Ogg file into one Ogg media file, or into two parts
// split at a time.
#ifndef CONVKIT_MUX_COMBINE_H
#define CONVKIT_MUX_COMBINE_H

#include <atomic>
#include <cstdint>
#include <functional>

#include "mux/graph_results.h"
#include "mux/media_graph.h"

namespace mux {

// The result: negative, the first failure (a file that a failed call
// created is removed again); 1, the output is two parts (see part_file.h),
// which took their names together at the end, OUT left as it was;
// otherwise the graph's answer to stopping after one run, 0 when it stopped
// normally: the output is OUT, also when the graph could not place the
// split.
// `watch` (run_graph.h), when given, is asked between slices of the wait.
GraphResult combine_avi_ogg(MediaGraph& graph, const char* avi_file, const char* ogg_file, const char* out_file,
                            std::int32_t split_ms, const std::function<bool(std::int64_t frames)>& watch = {});

// What a process has learnt of its first graph. A system on which the Ogg
// multiplexer filter is not registered can never build that graph, whatever
// the files; once a failed call has found that, later calls go straight to
// the second graph instead of building most of a graph again each time
// (tens of milliseconds under Wine). Safe to share between threads.
class FirstGraphRecord {
public:
    bool unbuildable() const { return unbuildable_.load(std::memory_order_relaxed); }
    void set_unbuildable() { unbuildable_.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> unbuildable_{false};
};

// The same over `graph`, and when a step of building its graph fails —
// before anything is written — over the graph that `fallback` then gives,
// with that call's result; when it gives null, the first graph's failure
// stands. Refusals (an output that is an input, a name the graph cannot
// take) and whatever happens once the graph is built never fall back.
// When `record` says the first graph cannot be built here, the call is the
// second graph's from the start (the first is not touched), as long as
// `fallback` gives one. What `fallback` gives is held until the call
// returns.
GraphResult combine_avi_ogg(MediaGraph& graph, const std::function<std::shared_ptr<MediaGraph>()>& fallback,
                            FirstGraphRecord& record, const char* avi_file, const char* ogg_file,
                            const char* out_file, std::int32_t split_ms);

// The split time in 100 ns units, as the graph counts positions.
std::int64_t split_position(std::int32_t split_ms);

}  // namespace mux

#endif
