#include "mux/ogm/ogm_writer.h"

#include <algorithm>
#include <cstring>

#include "formats/ogg/page_fields.h"
#include "formats/reference_time.h"

namespace mux::graph {
namespace {

// Serial numbers: the video stream's, then one more for each track.
constexpr std::uint32_t kFirstSerial = 0x4f474d00;

ogg_packet header_packet(const Bytes& bytes, std::int64_t packetno) {
    ogg_packet packet{};
    packet.packet = const_cast<unsigned char*>(bytes.data());  // libogg copies it
    packet.bytes = static_cast<long>(bytes.size());
    packet.b_o_s = packetno == 0 ? 1 : 0;
    packet.granulepos = 0;
    packet.packetno = packetno;
    return packet;
}

}  // namespace

OgmWriter::OgmWriter(const ogg::OggFunctionTable& lib, std::FILE* out, std::size_t queue_bytes)
    : lib_(lib), out_(out), queue_bytes_(queue_bytes) {}

OgmWriter::~OgmWriter() = default;

bool OgmWriter::fail(const std::string& why) {
    error_ = why;
    return false;
}

std::int64_t OgmWriter::audio_granule(std::size_t track) const {
    const Track& t = *tracks_.at(track);
    if (!t.holding && t.packets == 0) return 0;
    // An OGM audio track's granules are where packets begin.
    return t.frame_samples > 0 ? t.running - t.start_trim : t.held_granule;
}

std::uint64_t OgmWriter::bytes_written() const { return header_bytes_ + (pages_ ? pages_->bytes_written() : 0); }

bool OgmWriter::write_now(OggPager& stream) {
    PageView page;
    while (stream.flush(page)) {
        bool written = std::fwrite(page.header, 1, page.header_bytes, out_) == page.header_bytes;
        for (std::size_t i = 0; i < page.slice_count; ++i)
            written = written && std::fwrite(page.slices[i].data, 1, page.slices[i].bytes, out_) == page.slices[i].bytes;
        if (!written) return fail("cannot write the output file");
        header_bytes_ += page.header_bytes + page.body_bytes;
    }
    return true;
}

bool OgmWriter::begin(const VideoFormat& video, const std::vector<AudioTrack>& tracks,
                      const std::vector<CommentTag>& video_tags, const std::vector<TextTrack>& texts,
                      const std::vector<double>& text_starts) {
    if (begun_) return fail("the writer has begun already");
    time_unit_ = video_time_unit(video);
    if (time_unit_ <= 0) return fail("the video stream has no frame rate");
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        auto track = std::make_unique<Track>(lib_);
        if (tracks[i].frame_samples > 0) {
            if (tracks[i].rate <= 0) return fail("audio track " + std::to_string(i + 1) + " has no sample rate");
            track->frame_samples = tracks[i].frame_samples;
            track->block_align = tracks[i].block_align;
            track->rate = tracks[i].rate;
            track->headers = 2;
        } else {
            for (int h = 0; h < 3; ++h)
                if (!track->timing.read_header(h, tracks[i].headers[h].data(), tracks[i].headers[h].size()))
                    return fail("audio track " + std::to_string(i + 1) + " does not begin with Vorbis headers");
            track->rate = track->timing.rate();
        }
        tracks_.push_back(std::move(track));
    }
    begun_ = true;
    video_ = OggPager(kFirstSerial);
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        tracks_[i]->stream = OggPager(kFirstSerial + 1 + static_cast<std::uint32_t>(i));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts_.push_back(std::make_unique<Text>());
        texts_[i]->stream = OggPager(kFirstSerial + 1 + static_cast<std::uint32_t>(tracks_.size() + i));
    }
    pages_ = std::make_unique<PageInterleaver>(out_, 1 + tracks_.size() + texts_.size(), queue_bytes_);

    // Every first page, then the other headers, before any data.
    const Bytes stream_header = video_stream_header(video);
    ogg_packet packet = header_packet(stream_header, 0);
    video_.packetin(packet);
    if (!write_now(video_)) return false;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        packet = header_packet(tracks[i].headers[0], 0);
        tracks_[i]->stream.packetin(packet);
        if (!write_now(tracks_[i]->stream)) return false;
    }
    const Bytes text_header = text_stream_header();
    for (auto& text : texts_) {
        packet = header_packet(text_header, 0);
        text->stream.packetin(packet);
        if (!write_now(text->stream)) return false;
    }
    const Bytes comment = comment_header(kWriterVendor, video_tags);
    packet = header_packet(comment, 1);
    video_.packetin(packet);
    if (!write_now(video_)) return false;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        const int headers = static_cast<int>(tracks_[i]->headers);
        for (int h = 1; h < headers; ++h) {
            packet = header_packet(tracks[i].headers[h], h);
            packet.e_o_s = h == headers - 1 && tracks[i].silent ? 1 : 0;
            tracks_[i]->stream.packetin(packet);
        }
        if (!write_now(tracks_[i]->stream)) return false;
        if (tracks[i].silent) {
            tracks_[i]->ended = true;
            pages_->close(1 + i);
        }
    }
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        const Bytes text_comment = comment_header(kWriterVendor, texts[i].tags);
        packet = header_packet(text_comment, 1);
        texts_[i]->stream.packetin(packet);
        if (!write_now(texts_[i]->stream)) return false;
        const double start = i < text_starts.size() ? text_starts[i] : 0;
        if (start >= 0)
            pages_->expect(text_index(i), start);
        else
            pages_->close(text_index(i));
    }
    return true;
}

void OgmWriter::text_packet(Text& text, std::size_t index, const Bytes& bytes, std::int64_t start_ms, bool last,
                            double due, double next) {
    ogg_packet packet{};
    packet.packet = const_cast<unsigned char*>(bytes.data());  // libogg copies it
    packet.bytes = static_cast<long>(bytes.size());
    packet.e_o_s = last ? 1 : 0;
    packet.granulepos = start_ms;
    packet.packetno = 2 + text.packets++;
    text.stream.packetin(packet);
    // Each subtitle on a page of its own, whose granule is its start.
    PageView page;
    while (text.stream.flush(page)) pages_->push(index, page, due, next < 0 ? due : next);
    if (next < 0) pages_->close(index);
}

bool OgmWriter::add_text(std::size_t index, std::int64_t start, std::int64_t end, const std::string& cue, double next) {
    if (!begun_ || finished_ || index >= texts_.size() || texts_[index]->ended)
        return fail("the writer takes no subtitles for this stream now");
    Text& text = *texts_[index];
    const std::int64_t start_ms = std::max<std::int64_t>(start / kTextTimeUnit, text.last_start);
    const std::int64_t duration = std::max<std::int64_t>(end / kTextTimeUnit - start_ms, 1);
    std::uint8_t prefix[8];
    const std::size_t count = video_packet_prefix(true, duration, prefix);
    Bytes bytes(prefix, prefix + count);
    bytes.insert(bytes.end(), cue.begin(), cue.end());
    text.last_start = start_ms;
    const double due = static_cast<double>(start_ms) / 1000;
    text_packet(text, text_index(index), bytes, start_ms, false, due, next < 0 ? due : next);
    if (next < 0) {
        // The stream's end: an empty packet, which readers skip.
        text_packet(text, text_index(index), Bytes(1, 0), start_ms + duration, true, due, -1);
        text.ended = true;
    }
    return pages_->drain() || fail("cannot write the output file");
}

void OgmWriter::queue_pages(std::size_t index, OggPager& stream, bool flush) {
    PageView page;
    while (flush ? stream.flush(page)
                 : stream.page_may_be_ready() && stream.pageout(page)) {
        // A page is due when its first samples play, which is about where
        // the stream's page before it ended: a long page of audio goes out
        // ahead of the video it plays with rather than after it.
        double& end_of_last = index == 0 ? video_time_ : tracks_[index - 1]->time_of_last_page;
        const double due = end_of_last;
        // A page on which no packet ends has no position of its own (-1).
        const std::int64_t granule = formats::ogg::granule_position(page.header);
        if (granule >= 0)
            end_of_last = index == 0 ? static_cast<double>(granule) * static_cast<double>(time_unit_) /
                                           static_cast<double>(formats::kUnitsPerSecond)
                                     : static_cast<double>(granule) / static_cast<double>(tracks_[index - 1]->rate);
        pages_->push(index, page, due, end_of_last);
    }
}

bool OgmWriter::emit_video(bool last) {
    HeldVideo& held = held_video_;
    std::uint8_t prefix[8];
    const std::size_t count = video_packet_prefix(held.key, held.frames, prefix);
    if (held.key && video_packets_ > 0) queue_pages(0, video_, true);
    // The frame's buffer goes to the pager, which leaves one of its own
    // for the next frame.
    video_.take_packet(prefix, count, held.bytes, held.first_frame, last);
    // The first frame alone on the first data page: some readers take the
    // first page's granule for the first packet on it.
    queue_pages(0, video_, video_packets_ == 0 || last);
    ++video_packets_;
    holding_video_ = false;
    return true;
}

bool OgmWriter::add_video_frame(const std::uint8_t* data, std::size_t size, bool key) {
    if (!begun_ || finished_) return fail("the writer takes no frames now");
    if (size == 0) {
        // A dropped frame: the frame before it is shown that much longer.
        // Before the first frame there is none; the first packet then
        // simply begins later.
        if (holding_video_) ++held_video_.frames;
        ++next_frame_;
        return true;
    }
    if (holding_video_) emit_video(false);
    held_video_.bytes.assign(data, data + size);
    return hold_video(key);
}

bool OgmWriter::take_video_frame(Bytes& frame, bool key) {
    if (!begun_ || finished_ || frame.empty()) return add_video_frame(frame.data(), frame.size(), key);
    if (holding_video_) emit_video(false);
    held_video_.bytes.swap(frame);
    return hold_video(key);
}

bool OgmWriter::hold_video(bool key) {
    held_video_.key = key;
    held_video_.first_frame = next_frame_;
    held_video_.frames = 1;
    holding_video_ = true;
    ++next_frame_;
    return pages_->drain() || fail("cannot write the output file");
}

bool OgmWriter::emit_audio(Track& track, std::size_t index, bool last, std::int64_t end_granule) {
    std::int64_t granule = track.held_granule;
    // An OGM audio track's packets end where their durations say.
    if (last && end_granule >= 0 && granule > end_granule && track.frame_samples == 0) granule = end_granule;
    // Only the trimmed start's first packet can count below 0; it shares
    // its page with the next one, whose granule the page carries.
    granule = std::max<std::int64_t>(granule, 0);
    track.stream.take_packet(nullptr, 0, track.held, granule, last);
    track.held_granule = granule;
    // With a trimmed start, the first data page holds exactly the first two
    // packets: decoders trim by the first page's granule.
    // An OGM audio track that starts later than the file does has its first
    // packet alone on its first page: readers take that page's granule for
    // the packet's start, and would count the packets before the page's
    // last from 0.
    queue_pages(index, track.stream,
                last || (track.start_trim > 0 && track.packets == 1) ||
                    (track.frame_samples > 0 && track.start_trim < 0 && track.packets == 0));
    ++track.packets;
    track.holding = false;
    return true;
}

bool OgmWriter::set_start_trim(std::size_t track_index, std::int64_t samples) {
    if (!begun_ || track_index >= tracks_.size() || tracks_[track_index]->packets != 0 ||
        tracks_[track_index]->holding)
        return fail("the start of this track cannot be trimmed now");
    tracks_[track_index]->start_trim = samples;
    return true;
}

bool OgmWriter::add_audio(std::size_t track_index, const std::uint8_t* data, std::size_t size, Bytes* taken) {
    if (!begun_ || finished_ || track_index >= tracks_.size() || tracks_[track_index]->ended)
        return fail("the writer takes no packets for this track now");
    Track& track = *tracks_[track_index];
    const std::int32_t count = track.block_align > 0    ? static_cast<std::int32_t>(size / track.block_align)
                               : track.frame_samples > 0 ? track.frame_samples
                                                         : track.timing.samples(data, size);
    if (count < 0 || (track.block_align > 0 && count == 0)) return true;
    if (track.holding) emit_audio(track, 1 + track_index, false, -1);
    track.running += count;
    if (track.frame_samples > 0) {
        // The flag byte of an OGM data packet (every frame is a sync point)
        // and, as ogmmerge writes them, the samples the packet holds.
        std::uint8_t prefix[8];
        const std::size_t prefix_size = video_packet_prefix(true, count, prefix);
        track.held.assign(prefix, prefix + prefix_size);
        track.held.insert(track.held.end(), data, data + size);
    } else if (taken != nullptr) {
        track.held.swap(*taken);
    } else {
        track.held.assign(data, data + size);
    }
    // A Vorbis page's granule is where its last packet ends; an OGM audio
    // page's, as ogmmerge writes it and ffmpeg reads it, where its last
    // packet begins.
    track.held_granule = track.running - track.start_trim - (track.frame_samples > 0 ? count : 0);
    track.holding = true;
    return pages_->drain() || fail("cannot write the output file");
}

bool OgmWriter::end_audio(std::size_t track_index, std::int64_t end_granule) {
    if (!begun_ || finished_ || track_index >= tracks_.size() || tracks_[track_index]->ended)
        return fail("the track cannot be ended now");
    Track& track = *tracks_[track_index];
    if (track.holding) {
        emit_audio(track, 1 + track_index, true, end_granule);
    } else {
        // A track without audio still ends with an end-of-stream page: it
        // carries one empty packet, which decoders skip. An OGM audio
        // packet is never quite empty: its flag byte says it holds no data.
        ogg_packet packet{};
        static unsigned char nothing = 0;
        packet.packet = &nothing;
        packet.bytes = track.frame_samples > 0 ? 1 : 0;
        packet.e_o_s = 1;
        packet.packetno = track.headers + track.packets;
        track.stream.packetin(packet);
        queue_pages(1 + track_index, track.stream, true);
    }
    track.ended = true;
    pages_->close(1 + track_index);
    return pages_->drain() || fail("cannot write the output file");
}

bool OgmWriter::finish() {
    if (!begun_ || finished_) return fail("the writer cannot finish now");
    if (holding_video_) {
        emit_video(true);
    } else {
        // No frame at all: the stream still ends, on a packet of no frame.
        ogg_packet packet{};
        static unsigned char flag = 0;
        packet.packet = &flag;
        packet.bytes = 1;
        packet.e_o_s = 1;
        packet.packetno = 2 + video_packets_;
        video_.packetin(packet);
        queue_pages(0, video_, true);
    }
    pages_->close(0);
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        if (!tracks_[i]->ended && !end_audio(i, -1)) return false;
    for (std::size_t i = 0; i < texts_.size(); ++i)
        if (!texts_[i]->ended) {
            // A stream given no subtitle still ends, on an empty packet.
            text_packet(*texts_[i], text_index(i), Bytes(1, 0), texts_[i]->last_start, true,
                        static_cast<double>(texts_[i]->last_start) / 1000, -1);
            texts_[i]->ended = true;
        }
    finished_ = true;
    return pages_->flush() || fail("cannot write the output file");
}

}  // namespace mux::graph
