#include "mux/audio/pcm_input.h"

#include <algorithm>

#include "mux/audio/wave_layout.h"

namespace mux::graph {

bool PcmInput::open(formats::ByteSource& bytes, const std::string& name) {
    WaveLayout layout;
    std::string why;
    if (!read_wave_layout(bytes, layout, why)) {
        error_ = "'" + name + "' cannot be muxed: " + why;
        return false;
    }
    if (!bytes.seek(layout.data_offset)) {
        error_ = "'" + name + "' cannot be read";
        return false;
    }
    bytes_ = &bytes;
    format_ = layout.format;
    left_ = layout.data_bytes;
    name_ = name;
    return true;
}

bool PcmInput::open_samples(formats::ByteSource& bytes, const AudioFormat& format, const std::string& name) {
    name_ = name;
    if (!bytes.seek(0)) {
        error_ = "'" + name + "' cannot be read";
        return false;
    }
    bytes_ = &bytes;
    format_ = format;
    left_ = bytes.length();
    return true;
}

int PcmInput::next(Bytes& frame) {
    const std::uint64_t whole = static_cast<std::uint64_t>(format_.frame_samples) * format_.block_align;
    // A last sample frame cut short is no sample.
    const std::uint64_t want = std::min(whole, left_ - left_ % format_.block_align);
    if (want == 0) return 0;
    frame.resize(static_cast<std::size_t>(want));
    const std::size_t got = bytes_->read(frame.data(), frame.size());
    if (bytes_->failed()) {
        error_ = "'" + name_ + "' cannot be read";
        return -1;
    }
    // The file ended before its data chunk did.
    const std::size_t samples = got - got % format_.block_align;
    left_ = got == frame.size() ? left_ - got : 0;
    frame.resize(samples);
    return samples > 0 ? 1 : 0;
}

}  // namespace mux::graph
