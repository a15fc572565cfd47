/*
 * Presents an AC-3 or MP3 file as a source with a single stream. Opening it picks the reader that
 * accepts the file, makes the stream's headers and loads two frames: head_, the next packet to go
 * out, and ahead_, the one behind it. Each next() gives out the head and moves the other up, so a
 * packet is marked last when the read behind it finds the end.
 */
#include "mux/graph/audio_file_source.h"

#include "mux/graph/ac3_input.h"
#include "mux/graph/comment_header.h"
#include "mux/graph/mp3_input.h"
#include "mux/graph/ogm_writer.h"

namespace mux::graph {

bool AudioFileSource::open(const char* path) {
    std::unique_ptr<AudioFrameInput> ac3 = std::make_unique<Ac3Input>();
    std::unique_ptr<AudioFrameInput> mp3 = std::make_unique<Mp3Input>();
    if (ac3->open(path)) {
        input_ = std::move(ac3);
    } else if (mp3->open(path)) {
        input_ = std::move(mp3);
    } else {
        // Matches the wording of Ac3Input's errors, which must keep this phrase.
        const bool unreadable = ac3->error().find("cannot be read") != std::string::npos;
        error_ = unreadable ? ac3->error() : "'" + std::string(path) + "' is no Ogg Vorbis, AC-3 or MP3 file";
        return false;
    }
    const AudioFormat& format = input_->format();
    VorbisStream stream;
    stream.headers[0] = audio_stream_header(format);
    stream.headers[1] = comment_header(kWriterVendor, {});
    stream.frame_samples = format.frame_samples;
    stream.rate = static_cast<long>(format.rate);
    stream.channels = format.channels;
    streams_ = {std::move(stream)};
    if (!read_ahead()) return false;
    // A file without a whole frame still opens; next() then returns 0 at once.
    if (!has_ahead_) return true;
    head_.data.swap(ahead_);
    head_.start = 0;
    head_.end = format.frame_samples;
    has_head_ = true;
    if (!read_ahead()) return false;
    head_.last = !has_ahead_;
    return true;
}

bool AudioFileSource::read_ahead() {
    const int result = input_->next(ahead_);
    has_ahead_ = result == 1;
    return result >= 0;
}

int AudioFileSource::next(SourcePacket& packet) {
    if (!has_head_) return 0;
    packet.stream = 0;
    packet.data.swap(head_.data);
    packet.start = head_.start;
    packet.end = head_.end;
    packet.last = head_.last;
    has_head_ = has_ahead_;
    if (!has_head_) return 1;
    head_.data.swap(ahead_);
    // Each packet starts where the previous one ended: with 1536 samples a frame, 0 to 1536, then
    // 1536 to 3072.
    head_.start = packet.end;
    head_.end = packet.end + streams_[0].frame_samples;
    if (!read_ahead()) return -1;
    head_.last = !has_ahead_;
    return 1;
}

}  // namespace mux::graph
