// The OGM multiplexer's inner work: one video stream and one or more Vorbis
// streams into an Ogg media file.
//
// The file begins with every stream's first page (the video stream header,
// each Vorbis identification header), then every other header on pages of
// granule 0 (the video comment, each Vorbis comment and setup header, the
// setup header ending its page), then the data pages of all streams in
// the order their first samples play (where the stream's page before
// ended); every stream ends with an end-of-stream page. Serial numbers are
// fixed: 0x4f474d00 for the video, one more for each track in turn.
//
// Video: one packet per AVI chunk in the order given, a flag byte in front
// (0x08 on key frames) and the duration in frames when it is more than
// one. An empty chunk (a dropped frame) lengthens the packet before it. A
// page's granule is the index of the first frame of the last packet that
// ends on it; the first data page holds only the first frame, and every
// key frame starts a page.
//
// Vorbis: each page's granule is the sample position at the end of its last
// packet, counted here from the block sizes, less the track's start trim.
// An OGM audio track (AC-3, MP3, PCM): each packet holds the track's fixed
// count of samples (a PCM packet any count), behind its flag byte and its
// duration in samples; a page's granule is the position where its last
// packet begins, as ogmmerge writes it and ffmpeg reads it.
#ifndef CONVKIT_MUX_OGM_OGM_WRITER_H
#define CONVKIT_MUX_OGM_OGM_WRITER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mux/ogm/comment_header.h"
#include "mux/ogm/ogg_pager.h"
#include "mux/ogm/ogm_stream_header.h"
#include "mux/ogm/page_interleaver.h"
#include "mux/ogm/vorbis_timing.h"
#include "ogg/ogg_function_table.h"

namespace mux::graph {

// The vendor text of the video stream's comment header.
inline constexpr const char* kWriterVendor = "convkit OGM multiplexer";

struct AudioTrack {
    // Vorbis: identification, comment, setup. An OGM audio track: its
    // stream header and comment header, the third empty.
    std::array<Bytes, 3> headers;
    std::int32_t frame_samples = 0;  // an OGM audio track's samples per packet; 0: Vorbis
    long rate = 0;                   // an OGM audio track's
    // PCM: bytes per sample frame; a packet then holds its bytes' worth of
    // samples, which its prefix gives as its duration.
    std::uint16_t block_align = 0;
    // The track has no audio in this file: its stream ends on the page of
    // its setup header, and it takes no packets.
    bool silent = false;
};

// A text (subtitle) stream: its comments.
struct TextTrack {
    std::vector<CommentTag> tags;
};

class OgmWriter {
public:
    // Pages go to `out`, which stays the caller's; `lib` must outlive the
    // writer. At most about `queue_bytes` of pages wait for interleaving.
    OgmWriter(const ogg::OggFunctionTable& lib, std::FILE* out, std::size_t queue_bytes = 8u << 20);
    ~OgmWriter();
    OgmWriter(const OgmWriter&) = delete;
    OgmWriter& operator=(const OgmWriter&) = delete;

    // Sets up the streams and writes all header pages. Video is stream 0,
    // the tracks follow in their order; the video's comment header carries
    // `video_tags`. False (see error()) when a track's headers are not
    // Vorbis headers or the file cannot be written.
    // Text streams follow the audio tracks; the first data page of text
    // `i` is due at `text_starts[i]` seconds (a negative time: never).
    bool begin(const VideoFormat& video, const std::vector<AudioTrack>& tracks,
               const std::vector<CommentTag>& video_tags = {}, const std::vector<TextTrack>& texts = {},
               const std::vector<double>& text_starts = {});

    // The next video frame, `size` 0 for a dropped one.
    bool add_video_frame(const std::uint8_t* data, std::size_t size, bool key);
    // The same, the frame's bytes taken rather than copied: `frame` is
    // left holding a buffer of the writer's to fill again.
    bool take_video_frame(Bytes& frame, bool key);
    // Samples at the start of `track` that decoders are to drop: its first
    // data page's granule is made that much less than the samples its
    // packets add. Negative: the track starts that many samples after
    // the file's start, its granules that much more. Only before the
    // track's first packet.
    bool set_start_trim(std::size_t track, std::int64_t samples);
    // The next audio packet of `track` (an index into begin's tracks).
    // Packets that are not audio are left out, as decoders skip them.
    bool add_audio_packet(std::size_t track, const std::uint8_t* data, std::size_t size) {
        return add_audio(track, data, size, nullptr);
    }
    // The same, the packet's bytes taken where the track carries them as
    // they are (Vorbis): `packet` is left with bytes of no meaning.
    bool take_audio_packet(std::size_t track, Bytes& packet) {
        return add_audio(track, packet.data(), packet.size(), &packet);
    }
    // Ends `track` with its last packet given; that packet's granule is cut
    // down to `end_granule` when it lies past it (-1: never), so that
    // decoders drop the samples after it. A track given no packet ends on
    // an empty one, which ffmpeg reports as a decoding error: a track known
    // to stay empty is better begun silent.
    bool end_audio(std::size_t track, std::int64_t end_granule);
    // The next subtitle of text stream `text`: shown from `start` to `end`
    // (100 ns units, from the file's start, not before the one before);
    // the stream's next one starts at `next` seconds (negative: none).
    bool add_text(std::size_t text, std::int64_t start, std::int64_t end, const std::string& cue, double next);
    // Ends the video and every track not yet ended, and writes all pages
    // still queued. The file is then complete; the writer takes no more.
    bool finish();

    // Why the last call failed.
    const std::string& error() const { return error_; }
    // Frames given so far, dropped ones included.
    std::int64_t video_frames() const { return next_frame_; }
    // The granule that `track` has reached (its length once ended).
    std::int64_t audio_granule(std::size_t track) const;
    std::uint64_t bytes_written() const;
    // The video's 100 ns units per frame, as its stream header gives them.
    std::int64_t frame_unit() const { return time_unit_; }

private:
    bool add_audio(std::size_t track, const std::uint8_t* data, std::size_t size, Bytes* taken);

    struct HeldVideo {
        Bytes bytes;  // the frame; its flag and duration bytes go in front of it when it is paged
        bool key = false;
        std::int64_t first_frame = 0;
        std::int64_t frames = 0;
    };
    struct Track {
        explicit Track(const ogg::OggFunctionTable& lib) : timing(lib) {}
        OggPager stream;
        VorbisTiming timing;
        std::int32_t frame_samples = 0;  // an OGM audio track's
        std::uint16_t block_align = 0;
        long rate = 0;
        std::int64_t headers = 3;
        std::int64_t start_trim = 0;
        std::int64_t running = 0;  // samples of the packets given
        std::int64_t packets = 0;
        Bytes held;  // the last packet given, not yet in the stream
        std::int64_t held_granule = 0;
        bool holding = false;
        bool ended = false;
        double time_of_last_page = 0;
    };

    struct Text {
        OggPager stream;
        std::int64_t packets = 0;
        std::int64_t last_start = 0;  // of the last subtitle, in ms
        bool ended = false;
    };
    bool fail(const std::string& why);
    std::size_t text_index(std::size_t text) const { return 1 + tracks_.size() + text; }
    void text_packet(Text& text, std::size_t index, const Bytes& bytes, std::int64_t start_ms, bool last, double due,
                     double next);
    bool write_now(OggPager& stream);
    void queue_pages(std::size_t index, OggPager& stream, bool flush);
    bool emit_video(bool last);
    // The frame just put in held_video_ is held until the next one says how long it lasts.
    bool hold_video(bool key);
    bool emit_audio(Track& track, std::size_t index, bool last, std::int64_t end_granule);

    const ogg::OggFunctionTable& lib_;
    std::FILE* out_;
    std::size_t queue_bytes_;
    std::unique_ptr<PageInterleaver> pages_;
    OggPager video_;
    std::int64_t time_unit_ = 0;
    std::int64_t next_frame_ = 0;
    std::int64_t video_packets_ = 0;
    bool holding_video_ = false;
    HeldVideo held_video_;
    double video_time_ = 0;
    std::vector<std::unique_ptr<Track>> tracks_;
    std::vector<std::unique_ptr<Text>> texts_;
    bool begun_ = false;
    bool finished_ = false;
    std::uint64_t header_bytes_ = 0;
    std::string error_;
};

}  // namespace mux::graph

#endif
