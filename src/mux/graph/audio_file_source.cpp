#include "mux/graph/audio_file_source.h"

#include "mux/graph/ac3_input.h"
#include "mux/graph/comment_header.h"
#include "mux/graph/mp3_input.h"
#include "mux/graph/ogm_writer.h"

namespace mux::graph {

bool AudioFileSource::open(const char* path, std::size_t stream) {
    std::unique_ptr<AudioFrameInput> ac3 = std::make_unique<Ac3Input>();
    std::unique_ptr<AudioFrameInput> mp3 = std::make_unique<Mp3Input>();
    if (ac3->open(path)) {
        input_ = std::move(ac3);
    } else if (mp3->open(path)) {
        input_ = std::move(mp3);
    } else {
        const bool unreadable = ac3->error().find("cannot be read") != std::string::npos;
        error_ = unreadable ? ac3->error() : "'" + std::string(path) + "' is no AC-3 or MP3 file";
        return false;
    }
    const AudioFormat& format = input_->format();
    stream_.headers[0] = audio_stream_header(format);
    stream_.headers[1] = comment_header(kWriterVendor, {});
    stream_.frame_samples = format.frame_samples;
    stream_.rate = static_cast<long>(format.rate);
    stream_.channels = format.channels;
    head_.stream = stream;
    if (!read_ahead()) return false;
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

bool AudioFileSource::pop(SourcePacket& packet) {
    packet.stream = head_.stream;
    packet.data.swap(head_.data);
    packet.start = head_.start;
    packet.end = head_.end;
    packet.last = head_.last;
    has_head_ = has_ahead_;
    if (!has_head_) return true;
    head_.data.swap(ahead_);
    head_.start = packet.end;
    head_.end = packet.end + stream_.frame_samples;
    if (!read_ahead()) return false;
    head_.last = !has_ahead_;
    return true;
}

}  // namespace mux::graph
