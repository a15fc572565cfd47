// PCM samples (a WAVE file's, an AVI's PCM stream) read in packets of a
// sixteenth of a second of whole sample frames; the last packet holds what
// is left, so that no sample is lost. A part of a split may cut a packet
// at any sample frame.
#ifndef CONVKIT_MUX_AUDIO_PCM_INPUT_H
#define CONVKIT_MUX_AUDIO_PCM_INPUT_H

#include <cstdint>
#include <string>

#include "mux/audio/audio_frame_input.h"

namespace mux::graph {

class PcmInput final : public AudioFrameInput {
public:
    // The bytes must be a RIFF WAVE file of PCM.
    bool open(formats::ByteSource& bytes, const std::string& name) override;
    // Every byte of `bytes` is a sample of `format` (an AVI's PCM stream).
    bool open_samples(formats::ByteSource& bytes, const AudioFormat& format, const std::string& name);
    const AudioFormat& format() const override { return format_; }
    int next(Bytes& frame) override;
    const std::string& error() const override { return error_; }

private:
    formats::ByteSource* bytes_ = nullptr;
    AudioFormat format_;
    std::uint64_t left_ = 0;  // bytes of samples not yet read
    std::string name_;
    std::string error_;
};

}  // namespace mux::graph

#endif
