// MP3 (an MP3 file, an AVI's MP3 stream: MPEG-1, -2 or 2.5 audio, any
// layer) read one frame at a time: an ID3v2 tag at its start, an ID3v1 or
// APE tag at its end and a Xing, Info or VBRI frame (an encoder's index,
// no audio) are passed over, and so are those of MP3 files joined on.
#ifndef CONVKIT_MUX_AUDIO_MP3_INPUT_H
#define CONVKIT_MUX_AUDIO_MP3_INPUT_H

#include <cstdint>
#include <string>

#include "mux/audio/audio_frame_input.h"

namespace mux::graph {

class Mp3Input final : public AudioFrameInput {
public:
    // The bytes must begin, past an ID3v2 tag, with an MPEG audio frame.
    bool open(formats::ByteSource& bytes, const std::string& name) override;
    const AudioFormat& format() const override { return format_; }
    int next(Bytes& frame) override;
    const std::string& error() const override { return error_; }

private:
    // Reads the frame at the current offset into `frame`: 1, 0 at the end
    // of the audio, -1 when it is no frame.
    int read_frame(Bytes& frame, AudioFormat* format);
    // Passes over the tags of a file joined on at the current offset: 1
    // when there were some, 0 when none, -1 on a read error.
    int skip_joined_file_tags();

    formats::ByteSource* bytes_ = nullptr;
    AudioFormat format_;
    std::uint64_t offset_ = 0;  // of the next frame
    std::uint64_t end_ = 0;     // of the audio, before any tag at the file's end
    std::string name_;
    std::string error_;
};

}  // namespace mux::graph

#endif
