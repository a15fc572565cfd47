// One part being written: the OGM writer and, per audio stream, where the
// part begins and ends in it. The packets of a stream come in order; those
// before the part's start are held back (only the last one is kept, to
// prime the decoder), the one that holds the start sample begins the
// stream with the samples before it trimmed, and the one that reaches the
// end sample ends it. A PCM packet is cut instead: the part takes exactly
// its samples from the start sample to the end sample.
#ifndef CONVKIT_MUX_PARTS_PART_WRITER_H
#define CONVKIT_MUX_PARTS_PART_WRITER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mux/input/ogg_source.h"
#include "mux/ogm/ogm_writer.h"
#include "mux/parts/split_plan.h"

namespace mux::graph {

// Where one audio stream stands within the part.
struct TrackCursor {
    std::int64_t begin = 0;
    std::int64_t end = -1;
    bool inside = false;  // packets go to the writer
    bool done = false;
    bool passed = false;  // the stream ended before the part begins
    bool has_before = false;
    SourcePacket before;  // the last packet ending at or before `begin`
    std::int64_t last_end = 0;  // of the last packet given, in the part's samples
};

// The writer and the streams' cursors. The writer begins with the first
// frame or packet it is given: by then, in a part that starts at a split,
// the source has passed the audio before the split, so a stream that has
// none after it is known and begins silent.
class PartWriter {
public:
    // `video_tags`, the video stream's comments, and `texts`, the text
    // streams, must outlive the writer; `text_starts` says when each text
    // stream's first subtitle starts (seconds; negative: it has none).
    PartWriter(const ogg::OggFunctionTable& lib, std::FILE* out, const VideoFormat& video,
               const std::vector<VorbisStream>& streams, const PartRange& range,
               const std::vector<CommentTag>& video_tags, const std::vector<TextTrack>& texts = {},
               std::vector<double> text_starts = {})
        : writer_(lib, out), video_(video), video_tags_(video_tags), texts_(texts), text_starts_(std::move(text_starts)),
          streams_(streams), cursors_(streams.size()), open_tracks_(streams.size()) {
        for (std::size_t i = 0; i < streams.size(); ++i) {
            cursors_[i].begin = range.audio_begin[i];
            cursors_[i].end = range.audio_end[i];
            cursors_[i].inside = cursors_[i].begin <= 0;
            // A part that ends the stream where it begins holds none of it
            // (a split past a truncated stream's end, a stream delayed past
            // the part's end).
            cursors_[i].passed = cursors_[i].end >= 0 && cursors_[i].end <= cursors_[i].begin;
        }
    }

    const OgmWriter& writer() const { return writer_; }
    const std::string& error() const { return writer_.error(); }
    std::size_t open_tracks() const { return open_tracks_; }
    std::int64_t begin_of(std::size_t track) const { return cursors_[track].begin; }

    bool add_frame(const Bytes& frame, bool key) {
        return begin() && writer_.add_video_frame(frame.data(), frame.size(), key);
    }
    // The same, the frame's bytes taken (OgmWriter::take_video_frame).
    bool take_frame(Bytes& frame, bool key) { return begin() && writer_.take_video_frame(frame, key); }

    bool add_text(std::size_t text, std::int64_t start, std::int64_t end, const std::string& cue, double next) {
        return begin() && writer_.add_text(text, start, end, cue, next);
    }

    // Hands `packet` to the writer if the part holds it.
    bool add_packet(SourcePacket& packet) {
        TrackCursor& cursor = cursors_[packet.stream];
        if (cursor.done || (cursor.passed && cursor.inside)) return true;
        // PCM is cut at the part's samples themselves.
        const std::uint16_t align = streams_[packet.stream].block_align;
        if (!cursor.inside) {
            if (packet.end <= cursor.begin) {
                cursor.passed = cursor.passed || packet.last;
                cursor.before = std::move(packet);
                cursor.has_before = true;
                return true;
            }
            if (!begin()) return false;
            // The packet that holds the split sample, after the one before
            // it, which only primes the decoder: the samples the two give
            // before the split are trimmed.
            // A stream of independent frames needs no priming: a part
            // begins at the frame that starts at its split.
            cursor.inside = true;
            if (align > 0 && packet.start < cursor.begin) {
                packet.data.erase(packet.data.begin(),
                                  packet.data.begin() + static_cast<std::ptrdiff_t>((cursor.begin - packet.start) * align));
                packet.start = cursor.begin;
            }
            if (!writer_.set_start_trim(packet.stream, cursor.begin - packet.start)) return false;
            if (cursor.has_before && streams_[packet.stream].frame_samples == 0 &&
                !writer_.add_audio_packet(packet.stream, cursor.before.data.data(), cursor.before.data.size()))
                return false;
        }
        if (align > 0 && cursor.end >= 0 && packet.end > cursor.end) {
            packet.data.resize(static_cast<std::size_t>((cursor.end - packet.start) * align));
            packet.end = cursor.end;
        }
        if (!begin() || !writer_.take_audio_packet(packet.stream, packet.data)) return false;
        cursor.last_end = packet.end - cursor.begin;
        if (cursor.end >= 0 && packet.end >= cursor.end) return end_track(packet.stream, cursor.end - cursor.begin);
        // Ended at once, so that the other streams' pages need not wait
        // for a page of it that will never come.
        if (packet.last) return end_track(packet.stream, cursor.last_end);
        return true;
    }

    // Ends the streams still open where their input ended, which may cut
    // the last packet short.
    bool end_open_tracks() {
        // Before anything was written: a stream the part has not reached
        // (a truncated file's, which ends without its last packet) has
        // nothing in it, and begins silent.
        if (!begun_)
            for (TrackCursor& cursor : cursors_) cursor.passed = cursor.passed || !cursor.inside;
        if (!begin()) return false;
        for (std::size_t i = 0; i < cursors_.size(); ++i)
            if (!cursors_[i].done && !end_track(i, cursors_[i].inside ? cursors_[i].last_end : 0)) return false;
        return true;
    }

    // Ends the streams still open and the file.
    bool finish() { return end_open_tracks() && writer_.finish(); }

private:
    // Begins the writer with the first frame or packet; each one after
    // costs only the test.
    bool begin() { return begun_ || start(); }
    bool start() {
        begun_ = true;
        std::vector<AudioTrack> tracks(streams_.size());
        for (std::size_t i = 0; i < streams_.size(); ++i) {
            tracks[i].headers = streams_[i].headers;
            tracks[i].frame_samples = streams_[i].frame_samples;
            tracks[i].block_align = streams_[i].block_align;
            tracks[i].rate = streams_[i].rate;
            tracks[i].silent = cursors_[i].passed;
        }
        if (!writer_.begin(video_, tracks, video_tags_, texts_, text_starts_)) return false;
        for (std::size_t i = 0; i < streams_.size(); ++i) {
            if (tracks[i].silent) {
                cursors_[i].done = true;
                --open_tracks_;
            } else if (cursors_[i].begin <= 0 &&
                       !writer_.set_start_trim(i, streams_[i].start_trim + cursors_[i].begin)) {
                return false;
            }
        }
        return true;
    }

    bool end_track(std::size_t track, std::int64_t end_granule) {
        cursors_[track].done = true;
        --open_tracks_;
        return writer_.end_audio(track, end_granule);
    }

    OgmWriter writer_;
    const VideoFormat& video_;
    const std::vector<CommentTag>& video_tags_;
    const std::vector<TextTrack>& texts_;
    std::vector<double> text_starts_;
    const std::vector<VorbisStream>& streams_;
    std::vector<TrackCursor> cursors_;
    std::size_t open_tracks_;
    bool begun_ = false;
};

}  // namespace mux::graph

#endif
