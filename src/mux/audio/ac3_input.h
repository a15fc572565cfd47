// AC-3 (a raw .ac3 as a DVD rip gives it, or an AVI's AC-3 stream) read one
// syncframe at a time, each an audio packet of 1536 samples, for an OGM
// audio stream.
#ifndef CONVKIT_MUX_AUDIO_AC3_INPUT_H
#define CONVKIT_MUX_AUDIO_AC3_INPUT_H

#include <cstdint>
#include <string>

#include "mux/audio/audio_frame_input.h"

namespace mux::graph {

// Samples in every AC-3 syncframe: six blocks of 256.
constexpr std::int32_t kAc3FrameSamples = 1536;

class Ac3Input final : public AudioFrameInput {
public:
    // The bytes must begin with an AC-3 syncframe.
    bool open(formats::ByteSource& bytes, const std::string& name) override;
    const AudioFormat& format() const override { return format_; }
    int next(Bytes& frame) override;
    const std::string& error() const override { return error_; }

private:
    // The syncframe header at the start of `header` (8 bytes): its size in
    // bytes, 0 when it is none.
    static std::size_t frame_bytes(const std::uint8_t* header, AudioFormat* format);

    formats::ByteSource* bytes_ = nullptr;
    AudioFormat format_;
    std::uint64_t offset_ = 0;  // of the next frame
    std::string name_;
    std::string error_;
};

}  // namespace mux::graph

#endif
