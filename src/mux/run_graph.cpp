#include "mux/run_graph.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "mux/graph_results.h"
#include "mux/part_file.h"
#include "platform/file_identity.h"
#include "platform/file_names.h"
#include "platform/output_place.h"
#include "platform/safe_output.h"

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

// What a run is watched by: the caller's watch, and the frames of the
// parts written before this run.
struct Watch {
    const RunWatch& asked;
    std::int64_t frames_before = 0;

    bool go_on(MediaGraph& graph, const GraphHandles& held) const {
        const std::int64_t frames = graph.frames_streamed(held.event);
        return asked(frames < 0 ? -1 : frames_before + frames);
    }
};

// Run, wait until every stream has ended or the graph gives up, stop.
RunEnd run_to_completion(MediaGraph& graph, const GraphHandles& held, Watch& watch) {
    RunEnd end;
    graph.run(held.control);
    for (;;) {
        std::int32_t event_code = 0;
        const GraphResult waited =
            graph.wait_for_completion(held.event, watch.asked ? kWatchSliceMs : kWaitSliceMs, event_code);
        // Asked before the graph stops, while it still counts this run's frames.
        if (watch.asked && !is_abort(event_code) && !watch.go_on(graph, held)) {
            graph.abandon_run(held.control);
            end.failure = kAbort;
            break;
        }
        if (event_code == kEventComplete) break;
        if (is_abort(event_code)) {
            end.failure = kAbort;
            break;
        }
        // A graph that is not running (its start failed) answers at once,
        // and would answer so forever.
        if (failed(waited) && waited != kAbort) {
            end.failure = waited;
            break;
        }
    }
    if (watch.asked) watch.frames_before += std::max<std::int64_t>(0, graph.frames_streamed(held.event));
    end.stopped = graph.stop(held.control);
    return end;
}

bool absent(const char* name) {
    platform::FileIdentity identity;
    return platform::identify_path(name, identity) == platform::PathLookup::absent;
}

// The file writer's output of a single run, which the writer writes under
// its own name: removed again when the run fails, unless the file was there
// before the run (the writer may not have opened it at all then).
class RunOutput {
public:
    explicit RunOutput(const char* name) : name_(name), created_(absent(name)) {}
    void discard() const {
        if (created_) platform::remove_named_file(name_);
    }

private:
    const char* name_;
    bool created_;
};

GraphResult write_whole(MediaGraph& graph, const GraphHandles& held, const char* out, Watch& watch) {
    const RunOutput output(out);
    const RunEnd end = run_to_completion(graph, held, watch);
    const GraphResult result = failed(end.failure) ? end.failure : end.stopped;
    if (failed(result)) output.discard();
    return result;
}

// The two parts of a split. Each run writes a file of the call's own,
// reserved beside the part's name before anything is written, and the
// parts take their names together once both are complete: OUT is no
// output of a split, and a split that fails or is interrupted leaves OUT
// and both parts' names as they were.
class SplitParts {
public:
    GraphResult reserve(MediaGraph& graph, const MuxFiles& files) {
        // A split renames nothing but its own files; OUT, a device or any
        // other file that is not a regular one, is no place for parts.
        if (!absent(files.out) && platform::output_place(files.out).direct) return kOutputNotAFile;
        std::string reached[3] = {platform::output_place(files.out).path};
        for (int part = 0; part < 2; ++part) {
            const std::string name = part_file_name(files.out, part);
            // A part that leads to OUT, to the other part or to an input
            // through a link would be written over it.
            reached[part + 1] = platform::output_place(name.c_str()).path;
            for (int other = 0; other <= part; ++other)
                if (platform::same_file(reached[part + 1].c_str(), reached[other].c_str())) return kInvalidArgument;
            if (is_input(reached[part + 1].c_str(), files)) return kInvalidArgument;
            if (!files_[part].reserve(name.c_str()))
                return errno == ENAMETOOLONG ? kNameNotConvertible : errno == EINVAL ? kOutputNotAFile : kPartNotWritten;
            if (!graph.to_wide(files_[part].temporary_name().c_str(), wide_[part])) return kNameNotConvertible;
        }
        return 0;
    }

    const char16_t* wide_name(int part) const { return wide_[part].c_str(); }

    // Both parts in place together, or neither.
    GraphResult commit() {
        platform::SafeOutput* const both[2] = {&files_[0], &files_[1]};
        std::size_t failed = 0;
        return platform::SafeOutput::commit_together(both, 2, failed) ? 1 : kPartNotWritten;
    }

private:
    platform::SafeOutput files_[2];  // removed unless committed
    std::u16string wide_[2];
};

// One part: a run, its positions set, into the part's own file.
GraphResult run_part(MediaGraph& graph, const GraphHandles& held, const SplitParts& parts, int part, Watch& watch) {
    const GraphResult named = graph.set_file_name(held.sink, parts.wide_name(part));
    if (failed(named)) return named;
    const RunEnd end = run_to_completion(graph, held, watch);
    // A graph that cannot stop cleanly may not have written the part out.
    return failed(end.failure) ? end.failure : failed(end.stopped) ? end.stopped : 0;
}

GraphResult write_parts(MediaGraph& graph, const GraphHandles& held, const MuxFiles& files, std::int64_t split,
                        std::int64_t stop, Watch& watch) {
    SplitParts parts;
    GraphResult result = parts.reserve(graph, files);
    if (failed(result)) return result;
    // A graph that cannot place the split (no key frame after the first one
    // to begin a second part at) would write one part whole and one empty:
    // it writes OUT whole instead, as a single run.
    if (failed(graph.set_positions(held.seeking, 0, split))) return write_whole(graph, held, files.out, watch);
    if (failed(result = run_part(graph, held, parts, 0, watch))) return result;
    if (failed(result = graph.set_positions(held.seeking, split, stop))) return result;
    if (failed(result = run_part(graph, held, parts, 1, watch))) return result;
    return parts.commit();
}

}  // namespace

GraphResult run_graph(MediaGraph& graph, const GraphHandles& held, const MuxFiles& files, std::int64_t split,
                      const RunWatch& watch) {
    Watch watched{watch};
    // A graph that reports no positions leaves both at 0: one run then.
    std::int64_t current = 0, stop = 0;
    graph.get_positions(held.seeking, current, stop);
    if (current < split && split < stop) return write_parts(graph, held, files, split, stop, watched);
    return write_whole(graph, held, files.out, watched);
}

}  // namespace mux
