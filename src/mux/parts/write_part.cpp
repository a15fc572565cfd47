/*
 * Writes the parts of a split one after another while reading the audio sources forward once, so
 * the ranges have to come in playing order. write_parts opens the merged sources, checks the
 * ranges against their streams, and for each range gets an output and runs write_one. That
 * function interleaves frames, subtitles and audio packets by time into a PartWriter, which
 * decides what of a packet the part holds. Carry copies packets the next part may need as they are
 * read, and the shared PacketFeed gives those out before it reads on. write_part does the same for
 * one range and a stream the caller owns.
 */
#include "mux/parts/write_part.h"

#include <algorithm>

#include "formats/reference_time.h"
#include "mux/input/merged_sources.h"
#include "mux/parts/part_writer.h"

namespace mux::graph {
namespace {

bool fail(PartReport& report, const std::string& why) {
    report.error = why;
    return false;
}

// The packets read for one part that the next part needs too: per stream
// the last one ending at or before the next part's start (it primes the
// decoder), and every one ending after it, in the order read.
class Carry {
public:
    Carry(std::size_t streams, const PartRange* next) : next_(next), before_(streams), has_before_(streams, false) {}

    // Compares with the next part's start in the packet's own stream. If that is sample 48000, a
    // packet ending at 48000 replaces an earlier one ending at 47000, and one ending at 49000
    // joins the list, even when it began before the split and is played in both parts.
    void keep(const SourcePacket& packet) {
        if (next_ == nullptr) return;
        if (packet.end <= next_->audio_begin[packet.stream]) {
            before_[packet.stream] = packet;
            has_before_[packet.stream] = true;
        } else {
            after_.push_back(packet);
        }
    }

    // Every stream's packet before the start first, so that the next part
    // knows which streams ended before it before it begins.
    std::vector<SourcePacket> take() {
        std::vector<SourcePacket> packets;
        for (std::size_t i = 0; i < before_.size(); ++i)
            if (has_before_[i]) packets.push_back(std::move(before_[i]));
        for (SourcePacket& packet : after_) packets.push_back(std::move(packet));
        return packets;
    }

private:
    const PartRange* next_;
    std::vector<SourcePacket> before_;
    std::vector<bool> has_before_;
    std::vector<SourcePacket> after_;
};

// The input's packets as the parts take them: first those carried over
// from the part before, then the sources' merged in the order they play.
struct PacketFeed {
    PacketSource& source;
    std::vector<SourcePacket> carried;
    std::size_t next_carried = 0;
    std::string error;

    // 1 with a packet, 0 at the end, -1 on a read error.
    int next(SourcePacket& packet) {
        if (next_carried < carried.size()) {
            packet = std::move(carried[next_carried++]);
            return 1;
        }
        const int result = source.next(packet);
        if (result < 0) error = source.error();
        return result;
    }
};

// The streams as a part gives them: each audio stream's comment header
// with the part's tags set.
bool tagged_streams(const std::vector<VorbisStream>& input, const PartTags* tags, std::vector<VorbisStream>& streams,
                    PartReport& report) {
    // The new header is built from the input's, not from an earlier part's, so tags do not pile up
    // from part to part. A stream with no tags of its own keeps its header.
    streams = input;
    if (tags == nullptr) return true;
    for (std::size_t i = 0; i < streams.size() && i < tags->audio.size(); ++i)
        if (!tags->audio[i].empty() &&
            !comment_header_with(input[i].headers[1], tags->audio[i], streams[i].headers[1]))
            return fail(report, "the comment header of audio stream " + std::to_string(i + 1) + " cannot be read");
    return true;
}

// One subtitle track's cues within a part, timed from its start.
struct PartText {
    std::vector<formats::text::Cue> cues;
    std::size_t next = 0;
};

// A cue belongs to the part in which it starts, and its end is cut at the part's end. For a part
// from 10 s to 20 s, a cue from 18 s to 22 s becomes 8 s to 10 s, and one that starts at 9 s is
// left out.
std::vector<PartText> part_texts(const std::vector<std::vector<formats::text::Cue>>& subtitles, std::int64_t start, std::int64_t end) {
    std::vector<PartText> texts(subtitles.size());
    for (std::size_t t = 0; t < subtitles.size(); ++t)
        for (const formats::text::Cue& cue : subtitles[t])
            if (cue.start >= start && (end < 0 || cue.start < end))
                texts[t].cues.push_back({cue.start - start, (end < 0 ? cue.end : std::min(cue.end, end)) - start, cue.text});
    return texts;
}

double seconds(std::int64_t time) { return formats::to_seconds(time); }

// Hands the part every subtitle that starts by `time` (100 ns; -1: all).
bool add_texts(PartWriter& part, std::vector<PartText>& texts, std::int64_t time) {
    for (std::size_t t = 0; t < texts.size(); ++t) {
        PartText& text = texts[t];
        // `next` stays in the track between calls, so a cue is handed over once. The walk stops at
        // the first cue that starts later, so the cues have to be in order of start.
        for (; text.next < text.cues.size() && (time < 0 || text.cues[text.next].start <= time); ++text.next) {
            const formats::text::Cue& cue = text.cues[text.next];
            const double next = text.next + 1 < text.cues.size() ? seconds(text.cues[text.next + 1].start) : -1;
            if (!part.add_text(t, cue.start, cue.end, cue.text, next)) return false;
        }
    }
    return true;
}

bool write_one(const ogg::OggFunctionTable& lib, VideoInput& video, const std::vector<VorbisStream>& input,
               PacketFeed& feed, const PartRange& range, const PartRange* next, const PartTags* tags,
               const std::vector<std::vector<formats::text::Cue>>& subtitles, std::FILE* out, PartReport& report,
               const WriteWatch& watch, std::int64_t& frames_written) {
    std::vector<VorbisStream> streams;
    if (!tagged_streams(input, tags, streams, report)) return false;
    // A named list and not a temporary, because PartWriter keeps a reference to the tags.
    static const std::vector<CommentTag> no_tags;
    const VideoFormat& format = video.format();
    const std::int64_t part_start = frame_time(format, range.first_frame);
    std::vector<PartText> texts =
        part_texts(subtitles, part_start, range.end_frame < 0 ? -1 : frame_time(format, range.end_frame));
    std::vector<TextTrack> text_tracks(texts.size());
    std::vector<double> text_starts;
    for (std::size_t t = 0; t < texts.size(); ++t) {
        if (tags != nullptr && t < tags->text.size()) text_tracks[t].tags = tags->text[t];
        text_starts.push_back(texts[t].cues.empty() ? -1 : seconds(texts[t].cues[0].start));
    }
    // Keeps references to `streams` and `text_tracks`, so both are complete before this point and
    // are not changed after it.
    PartWriter part(lib, out, format, streams, range, tags != nullptr ? tags->video : no_tags, text_tracks,
                    text_starts);
    Carry carry(streams.size(), next);
    const std::int32_t end_frame = range.end_frame < 0 ? video.frame_count() : range.end_frame;
    std::int32_t frame = range.first_frame;
    FrameClock clock(format, frame);
    Bytes frame_bytes;
    SourcePacket packet;
    bool have_packet = false;
    bool packets_ended = streams.empty();

    for (;;) {
        // Packets are read one at a time, and not at all once the part's tracks have ended, so the
        // sources are not drawn on further than this part asks.
        if (!have_packet && !packets_ended && part.open_tracks() > 0) {
            const int result = feed.next(packet);
            if (result < 0) return fail(report, feed.error);
            packets_ended = result == 0;
            have_packet = result == 1;
            // Has to come before add_packet, which may move the packet's data away or cut it at
            // the part's bounds.
            if (have_packet) carry.keep(packet);
            // Tracks whose end sample was not reached are ended as soon as the input runs out,
            // while frames may still be left to write.
            if (packets_ended && !part.end_open_tracks()) return fail(report, part.error());
        }
        const bool video_left = frame < end_frame;
        // Having no packet here means the tracks or the input have ended, so audio that runs on
        // past the last frame is still written.
        if (!video_left && !have_packet) break;
        bool take_video = video_left;
        if (video_left && have_packet) {
            // Both times count from the part's start. At 25 frames a second, the part's frame 10
            // is at 0.4 s and goes before a packet that starts 20000 samples in at 48000 (0.417
            // s); a tie goes to the video. A packet from before the split has a negative time and
            // so precedes the first frame, which lets PartWriter see which streams ended before it
            // begins.
            const double video_time = static_cast<double>(frame - range.first_frame) * format.scale / format.rate;
            const double audio_time = static_cast<double>(packet.start - part.begin_of(packet.stream)) /
                                      static_cast<double>(streams[packet.stream].rate);
            take_video = video_time <= audio_time;
        }
        if (take_video) {
            if (!add_texts(part, texts, clock.time() - part_start)) return fail(report, part.error());
            if (!video.read_frame(frame, frame_bytes))
                return fail(report, "frame " + std::to_string(frame) + " of the video cannot be read");
            if (!part.take_frame(frame_bytes, video.is_key(frame))) return fail(report, part.error());
            ++frame;
            clock.advance();
            // The count runs on through all the parts, as the caller passes the same variable for
            // each.
            if (watch && !watch(++frames_written)) {
                report.stopped = true;
                return fail(report, "stopped");
            }
        } else {
            have_packet = false;
            if (!part.add_packet(packet)) return fail(report, part.error());
        }
    }
    // Cues that start after the last frame's time but within the part are still waiting, and must
    // go in before the file is finished.
    if (!add_texts(part, texts, -1) || !part.finish()) return fail(report, part.error());
    report.frames = part.writer().video_frames();
    report.samples.clear();
    for (std::size_t i = 0; i < streams.size(); ++i) report.samples.push_back(part.writer().audio_granule(i));
    report.bytes = part.writer().bytes_written();
    feed.carried = carry.take();
    feed.next_carried = 0;
    return true;
}

}  // namespace

bool write_parts(const ogg::OggFunctionTable& lib, VideoInput& video, const char* ogg_path,
                 const std::vector<PartRange>& ranges, PartOutputs& outputs, std::vector<PartReport>& reports,
                 const PartContent& content, const WriteWatch& watch) {
    reports.clear();
    // There is a report from the outset, so a failure before the first part has a place for its
    // error and write_part can take the last one. The loop adds one from the second part on.
    reports.emplace_back();
    MergedSources source;
    if (!source.open(lib, ogg_path != nullptr ? ogg_path : "", content.audio_files, {content.avi, content.avi_audio}))
        return fail(reports.back(), source.error());
    const std::vector<VorbisStream>& streams = source.streams();
    // Carry and PartWriter index these lists by stream without a test, so a mismatch is refused
    // before an output is opened.
    for (const PartRange& range : ranges)
        if (range.audio_begin.size() != streams.size() || range.audio_end.size() != streams.size())
            return fail(reports.back(), "the part does not cover every audio stream");
    PacketFeed feed{source, {}, 0, {}};
    std::int64_t frames_written = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (i > 0) reports.emplace_back();
        const PartRange* next = i + 1 < ranges.size() ? &ranges[i + 1] : nullptr;
        std::string why;
        std::FILE* out = outputs.open(i, why);
        if (out == nullptr) return fail(reports.back(), why);
        const PartTags* part_tags = i < content.tags.size() ? &content.tags[i] : nullptr;
        if (!write_one(lib, video, streams, feed, ranges[i], next, part_tags, content.subtitles, out, reports.back(),
                       watch, frames_written))
            return false;
        // Reached after the part has been written in full; a part that fails returns above without
        // this call.
        if (!outputs.close(i, why)) return fail(reports.back(), why);
    }
    return true;
}

bool write_part(const ogg::OggFunctionTable& lib, VideoInput& video, const char* ogg_path, const PartRange& range,
                std::FILE* out, PartReport& report) {
    // The caller's stream, which stays open.
    class GivenStream final : public PartOutputs {
    public:
        explicit GivenStream(std::FILE* out) : out_(out) {}
        std::FILE* open(std::size_t, std::string&) override { return out_; }
        bool close(std::size_t, std::string&) override { return true; }

    private:
        std::FILE* out_;
    } given(out);
    std::vector<PartReport> reports;
    const bool written = write_parts(lib, video, ogg_path, {range}, given, reports);
    report = std::move(reports.back());
    return written;
}

}  // namespace mux::graph
