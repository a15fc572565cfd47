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
    bool has_before = false;
    SourcePacket before;  // the last packet ending at or before `begin`
    std::int64_t last_end = 0;  // of the last packet given, in the part's samples
};

bool fail(PartReport& report, const std::string& why) {
    report.error = why;
    return false;
}

// Hands `packet` to the writer if the part holds it; false when the writer
// refuses it.
bool take_audio(OgmWriter& writer, TrackCursor& cursor, SourcePacket& packet, std::size_t& open_tracks) {
    if (cursor.done) return true;
    if (!cursor.inside) {
        if (packet.end <= cursor.begin) {
            cursor.before = std::move(packet);
            cursor.has_before = true;
            return true;
        }
        // The packet that holds the split sample, after the one before it,
        // which only primes the decoder: the samples the two give before
        // the split are trimmed.
        cursor.inside = true;
        if (!writer.set_start_trim(packet.stream, cursor.begin - packet.start)) return false;
        if (cursor.has_before &&
            !writer.add_audio_packet(packet.stream, cursor.before.data.data(), cursor.before.data.size()))
            return false;
    }
    if (!writer.add_audio_packet(packet.stream, packet.data.data(), packet.data.size())) return false;
    cursor.last_end = packet.end - cursor.begin;
    if (cursor.end >= 0 && packet.end >= cursor.end) {
        if (!writer.end_audio(packet.stream, cursor.end - cursor.begin)) return false;
        cursor.done = true;
        --open_tracks;
    }
    return true;
}

}  // namespace

bool write_part(const ogg::OggFunctionTable& lib, VideoInput& video, const char* ogg_path, const PartRange& range,
                std::FILE* out, PartReport& report) {
    OggSource source(lib);
    if (!source.open(ogg_path)) return fail(report, source.error());
    const std::vector<VorbisStream>& streams = source.streams();
    if (range.audio_begin.size() != streams.size() || range.audio_end.size() != streams.size())
        return fail(report, "the part does not cover every audio stream");

    OgmWriter writer(lib, out);
    std::vector<AudioTrack> tracks(streams.size());
    for (std::size_t i = 0; i < streams.size(); ++i) tracks[i].headers = streams[i].headers;
    if (!writer.begin(video.format(), tracks)) return fail(report, writer.error());

    std::vector<TrackCursor> cursors(streams.size());
    for (std::size_t i = 0; i < streams.size(); ++i) {
        cursors[i].begin = range.audio_begin[i];
        cursors[i].end = range.audio_end[i];
        if (cursors[i].begin <= 0) {
            cursors[i].inside = true;
            if (!writer.set_start_trim(i, streams[i].start_trim)) return fail(report, writer.error());
        }
    }
    std::size_t open_tracks = streams.size();

    const VideoFormat& format = video.format();
    const std::int32_t end_frame = range.end_frame < 0 ? video.frame_count() : range.end_frame;
    std::int32_t frame = range.first_frame;
    Bytes frame_bytes;
    SourcePacket packet;
    bool have_packet = false;
    bool source_ended = streams.empty();

    for (;;) {
        if (!have_packet && !source_ended && open_tracks > 0) {
            const int result = source.next(packet);
            if (result < 0) return fail(report, source.error());
            source_ended = result == 0;
            have_packet = result == 1;
        }
        const bool video_left = frame < end_frame;
        if (!video_left && !have_packet) break;
        bool take_video = video_left;
        if (video_left && have_packet) {
            const double video_time = static_cast<double>(frame - range.first_frame) * format.scale / format.rate;
            const double audio_time = static_cast<double>(packet.start - cursors[packet.stream].begin) /
                                      static_cast<double>(streams[packet.stream].rate);
            take_video = video_time <= audio_time;
        }
        if (take_video) {
            if (!video.read_frame(frame, frame_bytes))
                return fail(report, "frame " + std::to_string(frame) + " of the video cannot be read");
            if (!writer.add_video_frame(frame_bytes.data(), frame_bytes.size(), video.is_key(frame)))
                return fail(report, writer.error());
            ++frame;
        } else {
            have_packet = false;
            if (!take_audio(writer, cursors[packet.stream], packet, open_tracks)) return fail(report, writer.error());
        }
    }
    // A stream that ends before the part does ends where its input does,
    // which may cut its last packet short.
    for (std::size_t i = 0; i < streams.size(); ++i)
        if (!cursors[i].done && !writer.end_audio(i, cursors[i].inside ? cursors[i].last_end : 0))
            return fail(report, writer.error());
    if (!writer.finish()) return fail(report, writer.error());
    report.frames = writer.video_frames();
    report.samples.clear();
    for (std::size_t i = 0; i < streams.size(); ++i) report.samples.push_back(writer.audio_granule(i));
    report.bytes = writer.bytes_written();
    return true;
}

}  // namespace mux::graph
