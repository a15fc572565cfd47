#include "mux/audio/mp3_input.h"

#include <algorithm>
#include <cstring>

#include "formats/mpeg_audio/mp3_frames.h"
#include "formats/riff/wave_format.h"

namespace mux::graph {
namespace {

using formats::mpeg_audio::FrameHeader;
using formats::mpeg_audio::kId3v1Bytes;
using formats::mpeg_audio::kId3v2HeaderBytes;

FrameHeader parse_header(const std::uint8_t* h) { return formats::mpeg_audio::parse_frame_header(h); }

bool is_index_frame(const Bytes& frame, const FrameHeader& header) {
    return formats::mpeg_audio::is_index_frame(frame.data(), frame.size(), header);
}

}  // namespace

bool Mp3Input::open(formats::ByteSource& bytes, const std::string& name) {
    bytes_ = &bytes;
    name_ = name;
    end_ = bytes.length();
    // The tags at the end: ID3v1's 128 bytes, before them an APE tag,
    // whose footer gives its size (and whether a header of 32 bytes leads it).
    std::uint8_t tail[formats::mpeg_audio::kApeFooterBytes];
    if (end_ >= kId3v1Bytes && bytes.seek(end_ - kId3v1Bytes) && bytes.read(tail, 3) == 3 &&
        formats::mpeg_audio::is_id3v1_tag(tail))
        end_ -= kId3v1Bytes;
    if (end_ >= sizeof tail && bytes.seek(end_ - sizeof tail) && bytes.read(tail, sizeof tail) == sizeof tail) {
        const std::uint64_t whole = formats::mpeg_audio::ape_tag_bytes(tail);
        end_ = whole <= end_ ? end_ - whole : 0;
    }
    std::uint8_t id3[kId3v2HeaderBytes];
    offset_ = 0;
    if (bytes.seek(0) && bytes.read(id3, sizeof id3) == sizeof id3) offset_ = formats::mpeg_audio::id3v2_tag_bytes(id3);
    // A tag that claims more than there is leaves no frame to find.
    offset_ = std::min(offset_, end_);
    if (bytes.failed() || !bytes.seek(offset_)) {
        error_ = "'" + name_ + "' cannot be read";
        return false;
    }
    Bytes first;
    const std::uint64_t first_offset = offset_;
    if (read_frame(first, &format_) != 1) {
        error_ = "'" + name_ + "' is no MP3 file: it holds no MPEG audio frame at its start";
        return false;
    }
    // The first frame is given again by next() unless it is an index.
    const FrameHeader header = parse_header(first.data());
    if (!is_index_frame(first, header)) {
        offset_ = first_offset;
        return bytes.seek(offset_) || (error_ = "'" + name_ + "' cannot be read", false);
    }
    return true;
}

int Mp3Input::read_frame(Bytes& frame, AudioFormat* format) {
    std::uint8_t h[4];
    if (offset_ + 4 > end_ || bytes_->read(h, 4) != 4) return bytes_->failed() ? -1 : 0;
    const FrameHeader header = parse_header(h);
    // Every frame of the stream must hold as many samples as the first.
    if (header.bytes < 4 || (format == nullptr && header.samples != format_.frame_samples)) return -1;
    if (offset_ + header.bytes > end_) return 0;
    frame.resize(header.bytes);
    std::memcpy(frame.data(), h, 4);
    if (bytes_->read(frame.data() + 4, header.bytes - 4) != header.bytes - 4) return bytes_->failed() ? -1 : 0;
    if (format != nullptr) {
        format->format_tag = formats::riff::kWaveFormatMp3;
        format->rate = header.rate;
        format->channels = header.channels;
        format->bytes_per_second = header.bitrate / 8;
        format->frame_samples = header.samples;
    }
    offset_ += header.bytes;
    return 1;
}

int Mp3Input::skip_joined_file_tags() {
    // MP3 files joined end to end (cat a.mp3 b.mp3) keep each one's tags
    // between their frames: an ID3v2 tag, an ID3v1 tag.
    bool skipped = false;
    for (;;) {
        std::uint8_t tag[kId3v2HeaderBytes];
        const std::size_t got = offset_ + sizeof tag <= end_ ? bytes_->read(tag, sizeof tag) : 0;
        std::uint64_t length = got == sizeof tag ? formats::mpeg_audio::id3v2_tag_bytes(tag) : 0;
        if (length == 0 && got >= 3 && formats::mpeg_audio::is_id3v1_tag(tag) && offset_ + kId3v1Bytes <= end_)
            length = kId3v1Bytes;
        if (bytes_->failed()) return -1;
        if (length == 0 || offset_ + length > end_) break;
        offset_ += length;
        skipped = true;
        if (!bytes_->seek(offset_)) return -1;
    }
    return bytes_->seek(offset_) ? (skipped ? 1 : 0) : -1;
}

int Mp3Input::next(Bytes& frame) {
    const std::uint64_t at = offset_;
    int result = read_frame(frame, nullptr);
    if (result < 0 && !bytes_->failed() && bytes_->seek(offset_)) {
        const int skipped = skip_joined_file_tags();
        result = skipped == 1 ? read_frame(frame, nullptr) : -1;
        // The joined file's encoder index frame holds no audio.
        if (result == 1 && is_index_frame(frame, parse_header(frame.data()))) result = read_frame(frame, nullptr);
    }
    if (result < 0) error_ = bytes_->failed() ? "'" + name_ + "' cannot be read"
                                                : "'" + name_ + "': no MPEG audio frame at byte " + std::to_string(at);
    return result;
}

}  // namespace mux::graph
