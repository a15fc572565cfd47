// One output file: the video frames and the Vorbis packets of a part,
// read from their inputs and handed to the writer in time order.
#ifndef CONVKIT_MUX_GRAPH_WRITE_PART_H
#define CONVKIT_MUX_GRAPH_WRITE_PART_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mux/graph/split_plan.h"
#include "mux/graph/video_input.h"
#include "ogg/ogg_function_table.h"

namespace mux::graph {

struct PartReport {
    std::int64_t frames = 0;                 // video frames, dropped ones included
    std::vector<std::int64_t> samples;       // per audio stream
    std::uint64_t bytes = 0;                 // written to the output
    std::string error;                       // why it failed
};

// Writes the part `range` of `video` and of the Vorbis streams of the Ogg
// file `ogg_path` (read anew from its start) to `out` as an OGM file.
// The first part of a split ends each audio stream at its split sample; a
// part that begins at a split sample starts each stream with the packet
// before the one that holds it and trims the samples before it, so that
// the two parts decode to exactly the stream's samples. Video frame
// indexes of the part count from 0. False on a read or write failure or an
// input that cannot be muxed, with `report.error` saying why.
bool write_part(const ogg::OggFunctionTable& lib, VideoInput& video, const char* ogg_path, const PartRange& range,
                std::FILE* out, PartReport& report);

}  // namespace mux::graph

#endif
