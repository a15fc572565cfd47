#include "mux/run_graph.h"

#include <cstdio>
#include <string>

#include "mux/combine.h"
#include "mux/part_file.h"
#include "platform/file_identity.h"

namespace mux {
namespace {

// The wait goes on in slices of 30 minutes; a slice that runs out only
// starts the next one.
constexpr std::int32_t kWaitSliceMs = 1800000;

bool is_abort(std::int32_t event_code) {
    return event_code == kEventUserAbort || event_code == kEventErrorAbort || event_code == kEventErrorAbortEx;
}

struct RunEnd {
    GraphResult failure = 0;  // negative when the streams did not all end
    GraphResult stopped = 0;  // what stopping the graph gave
};

// Run, wait until every stream has ended or the graph gives up, stop.
RunEnd run_to_completion(MediaGraph& graph, const GraphHandles& held) {
    RunEnd end;
    graph.run(held.control);
    for (;;) {
        std::int32_t event_code = 0;
        const GraphResult waited = graph.wait_for_completion(held.event, kWaitSliceMs, event_code);
        if (event_code == kEventComplete) break;
        if (is_abort(event_code)) {
            end.failure = kGraphAborted;
            break;
        }
        // A graph that is not running (its start failed) answers at once,
        // and would answer so forever.
        if (failed(waited) && waited != kWaitTimedOut) {
            end.failure = waited;
            break;
        }
    }
    end.stopped = graph.stop(held.control);
    return end;
}

bool absent(const char* name) {
    platform::FileIdentity identity;
    return platform::identify_path(name, identity) == platform::PathLookup::absent;
}

// The file writer's output of one run: removed again when the run fails,
// unless the file was there before the run (the writer may not have
// opened it at all then).
class RunOutput {
public:
    explicit RunOutput(const char* name) : name_(name), created_(absent(name)) {}
    void discard() const {
        if (created_) std::remove(name_);
    }

private:
    const char* name_;
    bool created_;
};

GraphResult write_whole(MediaGraph& graph, const GraphHandles& held, const char* out) {
    const RunOutput output(out);
    const RunEnd end = run_to_completion(graph, held);
    if (failed(end.failure)) {
        output.discard();
        return end.failure;
    }
    return end.stopped;
}

// One part: the run from start to stop, its output moved to the part's name.
GraphResult write_part(MediaGraph& graph, const GraphHandles& held, const char* out, int index,
                       std::int64_t start, std::int64_t stop) {
    graph.set_positions(held.seeking, start, stop);
    const RunOutput output(out);
    const RunEnd end = run_to_completion(graph, held);
    if (failed(end.failure)) {
        output.discard();
        return end.failure;
    }
    // A part left under `out` would be overwritten by the next run.
    if (rename_part_file(out, index) != 0) {
        output.discard();
        return kRenameFailed;
    }
    return 0;
}

GraphResult write_parts(MediaGraph& graph, const GraphHandles& held, const MuxFiles& files, std::int64_t split,
                        std::int64_t stop) {
    const std::string first = part_file_name(files.out, 0), second = part_file_name(files.out, 1);
    if (is_input(first.c_str(), files) || is_input(second.c_str(), files)) return kOutputIsInput;
    GraphResult result = write_part(graph, held, files.out, 0, 0, split);
    if (failed(result)) return result;
    if (failed(result = write_part(graph, held, files.out, 1, split, stop))) {
        std::remove(first.c_str());
        return result;
    }
    return 1;
}

}  // namespace

GraphResult run_graph(MediaGraph& graph, const GraphHandles& held, const MuxFiles& files, std::int64_t split) {
    // A graph that reports no positions leaves both at 0: one run then.
    std::int64_t current = 0, stop = 0;
    graph.get_positions(held.seeking, current, stop);
    if (current < split && split < stop) return write_parts(graph, held, files, split, stop);
    return write_whole(graph, held, files.out);
}

}  // namespace mux
