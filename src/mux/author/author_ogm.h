// An OGM file, or the parts of one, written from an AVI's video, an Ogg
// file's Vorbis streams and audio files (or the audio files alone) as a
// user asks for them: the split planned before
// writing, every part written in one pass over the inputs, and all parts
// put in place together only once every one is complete.
#ifndef CONVKIT_MUX_AUTHOR_AUTHOR_OGM_H
#define CONVKIT_MUX_AUTHOR_AUTHOR_OGM_H

#include <functional>
#include <string>
#include <vector>

#include "mux/ogm/comment_header.h"
#include "mux/author/ogm_chapters.h"
#include "mux/parts/split_planner.h"
#include "mux/parts/write_part.h"
#include "platform/module_loader.h"

namespace mux::graph {

// A comment for one track of the output: 0 the video, 1 the first audio
// stream, and so on, the subtitle tracks after the audio. The video's
// comments stand for the file (a COMMENT).
struct TrackTag {
    std::size_t track = 0;
    CommentTag tag;
};

// A delay of one audio or subtitle track against the video, as ogmmerge's
// sync: positive, the track starts later; negative, its start is cut off.
struct TrackSync {
    std::size_t track = 0;
    std::int64_t ms = 0;
};

struct AuthorJob {
    std::string avi;  // names as the platform takes them
    std::string ogg;                 // empty: none, the audio all in `audio`
    // The AVI's own audio streams (MP3, AC-3, PCM) as audio tracks after
    // the Ogg file's; streams of other codecs are left out with a warning.
    bool avi_audio = false;
    // Audio files, their streams audio tracks after those: Ogg Vorbis
    // files, raw AC-3, MP3 and WAVE files.
    std::vector<std::string> audio;
    std::string out;  // the file, or the name its parts are named after
    SplitRequest split;
    std::vector<TrackTag> tags;     // an audio stream's replace the input's of their keys
    std::vector<formats::text::Chapter> chapters;  // in time order; each part gets its own
    std::vector<std::vector<formats::text::Cue>> subtitles;  // each a text stream, cues in time order
    std::vector<TrackSync> syncs;
    // The files the chapters and subtitles were read from, which no
    // output may be either.
    std::vector<std::string> other_inputs;
    // Called once the split is planned and its names checked, before any
    // part is created, with the names the parts take.
    std::function<void(const std::vector<std::string>& names)> planned;
    // Called as the parts are written, with the video frames written and
    // the film's; a false answer stops the mux (AuthorResult::cancelled).
    std::function<bool(std::int64_t done, std::int64_t total)> step;
};

// A part as planned, before anything is written.
struct PlannedPart {
    std::string name;
    std::int32_t first_frame = 0;
    std::int32_t frames = 0;
    std::int64_t start = 0, end = 0;  // 100 ns units from the film's start
    // At most the bytes of its file, every header and page counted; 0 when
    // the plan was made without the sizes (a mux split by time or frame).
    std::uint64_t most_bytes = 0;
};

struct AuthoredPart {
    std::string name;
    PartReport report;
};

struct AuthorResult {
    std::vector<PlannedPart> planned;  // the parts as the plan has them
    std::vector<AuthoredPart> parts;  // one: the whole file under `out`
    std::vector<PlanNote> notes;      // where the split did not go as asked; tracks left empty
    std::size_t avi_audio = 0;        // the AVI's audio streams muxed
    std::size_t avi_audio_left_out = 0;
    std::vector<std::string> warnings;  // the AVI's audio streams left out, and why
    std::string error;                // why it failed
    bool output_unopened = false;     // because an output could not be opened
    bool cancelled = false;           // stopped by the job's step
};

// The names the parts of `out` take: `out` itself for a single part, else
// part_file_name's film0.ogm, film1.ogm…
std::vector<std::string> authored_names(const std::string& out, std::size_t parts);

// False (`result.error` says why) when an input cannot be read or muxed,
// the split cannot be made as asked, or an output cannot be written; no
// output has then been put in place and existing files are as they were.
bool author_ogm(platform::ModuleLoader& loader, const AuthorJob& job, AuthorResult& result);

// The parts author_ogm would write, with their names, frames, times and
// most bytes, and its notes and warnings, read from the inputs and checked
// as it does, writing nothing. False as author_ogm is before it writes.
bool plan_ogm(platform::ModuleLoader& loader, const AuthorJob& job, AuthorResult& result);

}  // namespace mux::graph

#endif
