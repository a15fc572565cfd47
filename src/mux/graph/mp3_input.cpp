#include "mux/graph/mp3_input.h"

#include <algorithm>
#include <cstring>

#include "formats/riff/wave_format.h"

namespace mux::graph {
namespace {

// kbit/s by bit rate index 1 to 14: MPEG-1 layers I, II, III, then MPEG-2
// and 2.5 layer I, and layers II and III.
constexpr std::uint16_t kBitrates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
constexpr std::uint32_t kMpeg1Rates[3] = {44100, 48000, 32000};

struct FrameHeader {
    std::size_t bytes = 0;  // 0: no frame header
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    std::uint32_t bitrate = 0;  // bits per second
    std::int32_t samples = 0;
    bool mpeg1 = false;
    bool crc = false;
};

FrameHeader parse_header(const std::uint8_t* h) {
    FrameHeader header;
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return header;
    const unsigned version = (h[1] >> 3) & 3, layer = (h[1] >> 1) & 3, bitrate_index = h[2] >> 4,
                   rate_index = (h[2] >> 2) & 3, padding = (h[2] >> 1) & 1, mode = h[3] >> 6;
    // Version 1 and layer 0 are reserved; bit rate index 0 (free format)
    // and 15 give no frame size.
    if (version == 1 || layer == 0 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3) return header;
    header.mpeg1 = version == 3;
    const unsigned layer_number = 4 - layer;  // 1, 2 or 3
    const int table = header.mpeg1 ? static_cast<int>(layer_number) - 1 : (layer_number == 1 ? 3 : 4);
    header.bitrate = kBitrates[table][bitrate_index] * 1000u;
    header.rate = kMpeg1Rates[rate_index] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    header.channels = mode == 3 ? 1 : 2;
    header.crc = (h[1] & 1) == 0;
    if (layer_number == 1) {
        header.samples = 384;
        header.bytes = (12 * header.bitrate / header.rate + padding) * 4;
    } else {
        header.samples = layer_number == 3 && !header.mpeg1 ? 576 : 1152;
        header.bytes = header.samples / 8 * header.bitrate / header.rate + padding;
    }
    return header;
}

// An encoder's index in the first frame: "Xing" or "Info" after the side
// information of layer III, "VBRI" 32 bytes in.
bool is_index_frame(const Bytes& frame, const FrameHeader& header) {
    const std::size_t side = header.mpeg1 ? (header.channels == 1 ? 17 : 32) : (header.channels == 1 ? 9 : 17);
    const std::size_t at = 4 + (header.crc ? 2 : 0) + side;
    const auto holds = [&](std::size_t offset, const char* tag) {
        return frame.size() >= offset + 4 && std::memcmp(frame.data() + offset, tag, 4) == 0;
    };
    return holds(at, "Xing") || holds(at, "Info") || holds(36, "VBRI");
}

std::uint32_t syncsafe(const std::uint8_t* b) {
    return static_cast<std::uint32_t>(b[0] & 0x7f) << 21 | static_cast<std::uint32_t>(b[1] & 0x7f) << 14 |
           static_cast<std::uint32_t>(b[2] & 0x7f) << 7 | (b[3] & 0x7f);
}

}  // namespace

bool Mp3Input::open(ByteSource& bytes, const std::string& name) {
    bytes_ = &bytes;
    name_ = name;
    end_ = bytes.length();
    // The tags at the end: ID3v1's 128 bytes, before them an APE tag,
    // whose footer gives its size (and whether a header of 32 bytes leads it).
    std::uint8_t tail[32];
    if (end_ >= 128 && bytes.seek(end_ - 128) && bytes.read(tail, 3) == 3 && std::memcmp(tail, "TAG", 3) == 0)
        end_ -= 128;
    if (end_ >= 32 && bytes.seek(end_ - 32) && bytes.read(tail, 32) == 32 && std::memcmp(tail, "APETAGEX", 8) == 0) {
        const std::uint64_t tag = static_cast<std::uint64_t>(tail[12] | tail[13] << 8 | tail[14] << 16) |
                                  static_cast<std::uint64_t>(tail[15]) << 24;
        const bool has_header = (tail[23] & 0x80) != 0;
        const std::uint64_t whole = tag + (has_header ? 32 : 0);
        end_ = whole <= end_ ? end_ - whole : 0;
    }
    std::uint8_t id3[10];
    offset_ = 0;
    if (bytes.seek(0) && bytes.read(id3, 10) == 10 && std::memcmp(id3, "ID3", 3) == 0)
        offset_ = 10 + syncsafe(id3 + 6) + ((id3[5] & 0x10) != 0 ? 10 : 0);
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
        std::uint8_t tag[10];
        const std::size_t got = offset_ + 10 <= end_ ? bytes_->read(tag, 10) : 0;
        std::uint64_t length = 0;
        if (got == 10 && std::memcmp(tag, "ID3", 3) == 0)
            length = 10 + syncsafe(tag + 6) + ((tag[5] & 0x10) != 0 ? 10 : 0);
        else if (got >= 3 && std::memcmp(tag, "TAG", 3) == 0 && offset_ + 128 <= end_)
            length = 128;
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
