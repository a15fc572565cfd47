// combine_avi_ogg over a media-graph service: the video of an AVI file and
// the streams of an Ogg file into one Ogg media file, or into two parts
// split at a time.
#ifndef CONVKIT_MUX_COMBINE_H
#define CONVKIT_MUX_COMBINE_H

#include <atomic>
#include <cstdint>
#include <functional>

#include "mux/media_graph.h"

namespace mux {

// Refusals of the muxer's own, as HRESULTs beside the graph's.
// HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE): a name is too long for
// the graph (Windows: kWideNameSize wide units) or the file system, or is
// no text of the ANSI code page.
constexpr GraphResult kNameNotConvertible = static_cast<GraphResult>(0x800700CEu);
// E_INVALIDARG: an output, or a part, would be one of the input files.
constexpr GraphResult kOutputIsInput = static_cast<GraphResult>(0x80070057u);
// E_ABORT: the graph gave up before its streams ended.
constexpr GraphResult kGraphAborted = static_cast<GraphResult>(0x80004004u);
// HRESULT_FROM_WIN32(ERROR_CANNOT_MAKE): a part's file could not be created
// beside its name, or not be put in place.
constexpr GraphResult kPartNotWritten = static_cast<GraphResult>(0x80070052u);
// HRESULT_FROM_WIN32(ERROR_BAD_FILE_TYPE): a split's OUT or part name is
// something other than a regular file (a device, a pipe, a folder).
constexpr GraphResult kOutputNotAFile = static_cast<GraphResult>(0x800700DEu);
// E_POINTER: a name is missing.
constexpr GraphResult kNoName = static_cast<GraphResult>(0x80004003u);

// The result: negative, the first failure (a file that a failed call
// created is removed again); 1, the output is two parts (see part_file.h),
// which took their names together at the end, OUT left as it was;
// otherwise the graph's answer to stopping after one run, 0 when it stopped
// normally: the output is OUT, also when the graph could not place the
// split.
GraphResult combine_avi_ogg(MediaGraph& graph, const char* avi_file, const char* ogg_file, const char* out_file,
                            std::int32_t split_ms);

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
// `fallback` gives one.
GraphResult combine_avi_ogg(MediaGraph& graph, const std::function<MediaGraph*()>& fallback,
                            FirstGraphRecord& record, const char* avi_file, const char* ogg_file,
                            const char* out_file, std::int32_t split_ms);

// The split time in 100 ns units, as the graph counts positions.
std::int64_t split_position(std::int32_t split_ms);

}  // namespace mux

#endif
