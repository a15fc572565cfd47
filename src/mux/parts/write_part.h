// Output files: the video frames and the Vorbis packets of one part, or of
// consecutive parts in one pass, read from their inputs and handed to the
// writer in time order.
#ifndef CONVKIT_MUX_PARTS_WRITE_PART_H
#define CONVKIT_MUX_PARTS_WRITE_PART_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "mux/ogm/comment_header.h"
#include "mux/parts/split_plan.h"
#include "formats/text/srt_reader.h"
#include "mux/input/video_input.h"
#include "ogg/ogg_function_table.h"

namespace mux::graph {

struct PartReport {
    std::int64_t frames = 0;                 // video frames, dropped ones included
    std::vector<std::int64_t> samples;       // per audio stream
    std::uint64_t bytes = 0;                 // written to the output
    std::string error;                       // why it failed
    bool stopped = false;                    // by the writer's watch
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

// Where consecutive parts go: each part's file is opened when its writing
// begins and closed when it is complete, so that only one is open at a time.
class PartOutputs {
public:
    virtual ~PartOutputs() = default;
    // The stream for part `index`; null when it cannot be opened (`why` says why).
    virtual std::FILE* open(std::size_t index, std::string& why) = 0;
    // Part `index` is complete; false (`why` says why) when its file cannot be.
    virtual bool close(std::size_t index, std::string& why) = 0;
};

// The comments a part's streams carry beyond the inputs' own: the video
// stream's, and per audio stream the tags that replace the comments of
// their keys in the input's comment header.
struct PartTags {
    std::vector<CommentTag> video;
    std::vector<std::vector<CommentTag>> audio;
    std::vector<std::vector<CommentTag>> text;  // per subtitle track
};

// What parts hold beyond the inputs' streams: each part's tags, the audio
// files' streams, and the subtitle tracks, each a text stream of every part. A part holds the
// subtitles that start within it, timed from its start and cut at its end.
struct PartContent {
    std::vector<PartTags> tags;  // per part, or empty
    std::vector<std::vector<formats::text::Cue>> subtitles;
    // Audio files, whose streams follow the Ogg file's and the AVI's own:
    // another Ogg file's Vorbis streams, or a raw AC-3, MP3 or WAVE file's
    // as an OGM audio stream.
    std::vector<std::string> audio_files;
    // The AVI's audio streams to keep (their indexes among its streams),
    // each an OGM audio stream after the Ogg file's Vorbis streams.
    std::string avi;
    std::vector<std::size_t> avi_audio;
};

// Told after each video frame written, with the frames written so far in
// all parts; a false answer stops the writing, which then fails with
// `PartReport::stopped` set.
using WriteWatch = std::function<bool(std::int64_t frames_written)>;

// Writes consecutive parts, `ranges[i]` to output i, reading each input
// once: each range must begin where the one before it ends. `ogg_path`
// may be null or empty for a mux whose audio is all in audio files. `reports`
// gets one entry per part begun; on a failure its last entry says why.
bool write_parts(const ogg::OggFunctionTable& lib, VideoInput& video, const char* ogg_path,
                 const std::vector<PartRange>& ranges, PartOutputs& outputs, std::vector<PartReport>& reports,
                 const PartContent& content = {}, const WriteWatch& watch = {});

}  // namespace mux::graph

#endif
