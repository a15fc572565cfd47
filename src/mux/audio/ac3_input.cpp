/*
 * Splits a byte source into AC-3 syncframes, trusting each header for its frame's length rather
 * than searching for the next sync. open() takes the stream's format from the first header and
 * rewinds, so next() then delivers that same frame first. Frames must follow one another without a
 * gap, since anything else between them ends the reading with an error.
 */
#include "mux/audio/ac3_input.h"

#include <algorithm>

#include "formats/ac3/syncframe.h"
#include "formats/riff/wave_format.h"

namespace mux::graph {
namespace {

constexpr std::size_t kHeaderBytes = ac3::kSyncframeHeaderBytes;

}  // namespace

std::size_t Ac3Input::frame_bytes(const std::uint8_t* header, AudioFormat* format) {
    ac3::SyncframeHeader frame;
    if (!ac3::read_syncframe_header(header, frame)) return 0;
    if (format != nullptr) {
        format->format_tag = formats::riff::kWaveFormatAc3;
        format->rate = frame.rate;
        format->channels = frame.channels;
        // Kilobits to bytes: 448 kbps gives 56000 bytes per second.
        format->bytes_per_second = frame.kbps * 1000u / 8u;
        format->frame_samples = kAc3FrameSamples;
    }
    return frame.bytes;
}

bool Ac3Input::open(formats::ByteSource& bytes, const std::string& name) {
    bytes_ = &bytes;
    name_ = name;
    std::uint8_t header[kHeaderBytes];
    if (!bytes.seek(0) || bytes.read(header, kHeaderBytes) != kHeaderBytes || frame_bytes(header, &format_) == 0) {
        error_ = bytes.failed() ? "'" + name_ + "' cannot be read"
                                : "'" + name_ + "' is no AC-3 file: it does not begin with an AC-3 syncframe";
        return false;
    }
    return bytes.seek(0) || (error_ = "'" + name_ + "' cannot be read", false);
}

int Ac3Input::next(Bytes& frame) {
    std::uint8_t header[kHeaderBytes];
    const std::size_t got = bytes_->read(header, kHeaderBytes);
    // Fewer bytes than a header are the end of the audio, unless the source reports a failure.
    if (got < kHeaderBytes) return bytes_->failed() ? (error_ = "'" + name_ + "' cannot be read", -1) : 0;
    const std::size_t size = frame_bytes(header, nullptr);
    if (size == 0) {
        error_ = "'" + name_ + "': no AC-3 syncframe at byte " + std::to_string(offset_);
        return -1;
    }
    frame.resize(size);
    std::copy(header, header + kHeaderBytes, frame.begin());
    const std::size_t rest = size - kHeaderBytes;
    // A last frame cut short ends the audio with 0; `frame` then holds a partial frame that is not
    // to be used.
    if (bytes_->read(frame.data() + kHeaderBytes, rest) != rest)
        return bytes_->failed() ? (error_ = "'" + name_ + "' cannot be read", -1) : 0;
    offset_ += size;
    return 1;
}

}  // namespace mux::graph
