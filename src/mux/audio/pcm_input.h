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

// ffmpeg, mpv and mplayer read an OGM's PCM by its format tag alone: tag 1
// as 16-bit samples whatever the header's bits per sample say, tag 3 as
// 32-bit float. So 8-bit samples are carried as 16-bit ones (exactly) and
// 24- and 32-bit ones as float: exact for 24 bits; a 32-bit sample keeps
// its 24 leading bits, a float's precision.
AudioFormat carried_pcm_format(const AudioFormat& input);
// `frames` sample frames of `input` in the carried format, into `out`.
void carry_pcm(const AudioFormat& input, const std::uint8_t* samples, std::size_t frames, Bytes& out);

class PcmInput final : public AudioFrameInput {
public:
    // The bytes must be a RIFF WAVE file of PCM.
    bool open(formats::ByteSource& bytes, const std::string& name) override;
    // Every byte of `bytes` is a sample of `format` (an AVI's PCM stream).
    bool open_samples(formats::ByteSource& bytes, const AudioFormat& format, const std::string& name);
    // The samples as they are carried (carried_pcm_format).
    const AudioFormat& format() const override { return format_; }
    int next(Bytes& frame) override;
    const std::string& error() const override { return error_; }

private:
    bool start(formats::ByteSource& bytes, const AudioFormat& format, std::uint64_t length);

    formats::ByteSource* bytes_ = nullptr;
    AudioFormat input_;  // the samples as they are read
    AudioFormat format_;
    Bytes read_;  // the bytes read, when they are converted
    std::uint64_t left_ = 0;  // bytes of samples not yet read
    std::string name_;
    std::string error_;
};

}  // namespace mux::graph

#endif
