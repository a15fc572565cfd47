// A run of the engine's graph: the multiplexer's inputs traced back to
// their files, the part of the material that the positions select, and
// the streaming itself on a thread of its own, written through the file
// writer's safe output (complete under its name only once the run has
// completed and the graph stopped).
#ifndef CONVKIT_MUX_GRAPH_GRAPH_RUN_H
#define CONVKIT_MUX_GRAPH_GRAPH_RUN_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mux/graph/filter_graph.h"
#include "mux/parts/split_plan.h"
#include "platform/safe_output.h"

namespace mux::graph {

// What a run reads and where it writes.
struct RunInputs {
    std::shared_ptr<AviVideoInput> video;
    std::shared_ptr<OggInput> ogg;
    std::string out;  // UTF-8
};

// Finds the file writer fed by a multiplexer that takes the first video
// stream of an AVI and every stream of one Ogg file. Throws a GraphFailure
// (VFW_E_NOT_CONNECTED) saying why when the graph holds no such chain or
// the writer has no name.
void trace_run_inputs(const FilterSet& graph, RunInputs& inputs);

// The end of the material in 100 ns units: its longest stream among the
// graph's AVI videos and Ogg files' streams; 0 when there is none.
std::int64_t material_end(const FilterSet& graph);

// Whether a split at `time` (100 ns units) gives two parts that each begin
// with a key frame: true when every AVI video of the graph has a key frame
// after its first one for split_plan to place the split at.
bool can_split_at(const FilterSet& graph, std::int64_t time);

// The part of the material from `start` to `stop` (100 ns units): each
// bound that lies inside the material (after 0, before `end`) falls on a
// split as split_plan places it; a start with nothing to split at leaves
// the part empty, a stop with nothing to split at leaves it whole.
PartRange range_between(const VideoInput& video, const OggInput& ogg, std::int64_t start, std::int64_t stop,
                        std::int64_t end);

class GraphRun {
public:
    GraphRun() = default;
    // Stops a run still going.
    ~GraphRun();
    GraphRun(const GraphRun&) = delete;
    GraphRun& operator=(const GraphRun&) = delete;

    // Starts streaming `range` of the inputs; S_OK also when running
    // already (the run going on is kept); a GraphFailure E_OUTOFMEMORY when
    // no thread can be started. The streaming's messages go to the sink of
    // the thread that starts it; whatever it throws ends the run as an
    // abort, said to that sink.
    GraphResult start(RunInputs inputs, const PartRange& range);
    // WaitForCompletion: S_OK with EC_COMPLETE or EC_ERRORABORT once the
    // run has ended, kAbort first when `timeout_ms` (negative: no
    // limit) runs out, VFW_E_WRONG_STATE when not running.
    GraphResult wait(std::int32_t timeout_ms, std::int32_t& event_code);
    // Ends the run (cancelling one still going) and closes the output: put
    // in place when the run completed, removed otherwise. A failure to put
    // it in place throws a GraphFailure ERROR_WRITE_FAULT.
    GraphResult stop();
    // The run's output is not kept: stop() removes it even after a run
    // that completed, and a run still going ends at its next frame.
    void abandon() {
        abandoned_ = true;
        cancel_ = true;
    }
    bool running() const { return running_; }
    // The video frames the run has read for its part so far (any thread).
    std::int64_t frames_streamed() const { return frames_.load(std::memory_order_relaxed); }

private:
    void stream();
    // The part into the output; a Failure says why it could not be.
    void write_output();

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool running_ = false;  // between start() and stop()
    bool done_ = false;     // the streaming has ended
    std::int32_t event_ = 0;
    std::atomic<bool> cancel_{false};
    std::atomic<std::int64_t> frames_{0};
    std::atomic<bool> abandoned_{false};
    RunInputs inputs_;
    PartRange range_;
    platform::SafeOutput output_;
};

}  // namespace mux::graph

#endif
