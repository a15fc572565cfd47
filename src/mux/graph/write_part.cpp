#include "mux/graph/write_part.h"

#include "mux/graph/ogg_source.h"
#include "mux/graph/ogm_writer.h"

namespace mux::graph {
namespace {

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

bool fail(PartReport& report, const std::string& why) {
    report.error = why;
    return false;
}

// The writer and the streams' cursors. The writer begins with the first
// frame or packet it is given: by then, in a part that starts at a split,
// the source has passed the audio before the split, so a stream that has
// none after it is known and begins silent.
class PartWriter {
public:
    PartWriter(const ogg::OggFunctionTable& lib, std::FILE* out, const VideoFormat& video,
               const std::vector<VorbisStream>& streams, const PartRange& range)
        : writer_(lib, out), video_(video), streams_(streams), cursors_(streams.size()), open_tracks_(streams.size()) {
        for (std::size_t i = 0; i < streams.size(); ++i) {
            cursors_[i].begin = range.audio_begin[i];
            cursors_[i].end = range.audio_end[i];
            cursors_[i].inside = cursors_[i].begin <= 0;
            // A part that ends the stream where it begins holds none of it.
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

    // Hands `packet` to the writer if the part holds it.
    bool add_packet(SourcePacket& packet) {
        TrackCursor& cursor = cursors_[packet.stream];
        if (cursor.done) return true;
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
            cursor.inside = true;
            if (!writer_.set_start_trim(packet.stream, cursor.begin - packet.start)) return false;
            if (cursor.has_before &&
                !writer_.add_audio_packet(packet.stream, cursor.before.data.data(), cursor.before.data.size()))
                return false;
        }
        if (!begin() || !writer_.add_audio_packet(packet.stream, packet.data.data(), packet.data.size())) return false;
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
    bool begin() {
        if (begun_) return true;
        begun_ = true;
        std::vector<AudioTrack> tracks(streams_.size());
        for (std::size_t i = 0; i < streams_.size(); ++i) {
            tracks[i].headers = streams_[i].headers;
            tracks[i].silent = cursors_[i].passed;
        }
        if (!writer_.begin(video_, tracks)) return false;
        for (std::size_t i = 0; i < streams_.size(); ++i) {
            if (tracks[i].silent) {
                cursors_[i].done = true;
                --open_tracks_;
            } else if (cursors_[i].begin <= 0 && !writer_.set_start_trim(i, streams_[i].start_trim)) {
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
    const std::vector<VorbisStream>& streams_;
    std::vector<TrackCursor> cursors_;
    std::size_t open_tracks_;
    bool begun_ = false;
};

}  // namespace

bool write_part(const ogg::OggFunctionTable& lib, VideoInput& video, const char* ogg_path, const PartRange& range,
                std::FILE* out, PartReport& report) {
    OggSource source(lib);
    if (!source.open(ogg_path)) return fail(report, source.error());
    const std::vector<VorbisStream>& streams = source.streams();
    if (range.audio_begin.size() != streams.size() || range.audio_end.size() != streams.size())
        return fail(report, "the part does not cover every audio stream");

    PartWriter part(lib, out, video.format(), streams, range);
    const VideoFormat& format = video.format();
    const std::int32_t end_frame = range.end_frame < 0 ? video.frame_count() : range.end_frame;
    std::int32_t frame = range.first_frame;
    Bytes frame_bytes;
    SourcePacket packet;
    bool have_packet = false;
    bool source_ended = streams.empty();

    for (;;) {
        if (!have_packet && !source_ended && part.open_tracks() > 0) {
            const int result = source.next(packet);
            if (result < 0) return fail(report, source.error());
            source_ended = result == 0;
            have_packet = result == 1;
            if (source_ended && !part.end_open_tracks()) return fail(report, part.error());
        }
        const bool video_left = frame < end_frame;
        if (!video_left && !have_packet) break;
        bool take_video = video_left;
        if (video_left && have_packet) {
            const double video_time = static_cast<double>(frame - range.first_frame) * format.scale / format.rate;
            const double audio_time = static_cast<double>(packet.start - part.begin_of(packet.stream)) /
                                      static_cast<double>(streams[packet.stream].rate);
            take_video = video_time <= audio_time;
        }
        if (take_video) {
            if (!video.read_frame(frame, frame_bytes))
                return fail(report, "frame " + std::to_string(frame) + " of the video cannot be read");
            if (!part.add_frame(frame_bytes, video.is_key(frame))) return fail(report, part.error());
            ++frame;
        } else {
            have_packet = false;
            if (!part.add_packet(packet)) return fail(report, part.error());
        }
    }
    if (!part.finish()) return fail(report, part.error());
    report.frames = part.writer().video_frames();
    report.samples.clear();
    for (std::size_t i = 0; i < streams.size(); ++i) report.samples.push_back(part.writer().audio_granule(i));
    report.bytes = part.writer().bytes_written();
    return true;
}

}  // namespace mux::graph
