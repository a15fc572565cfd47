// An audio stream read one frame of its codec at a time from a run of
// bytes (a file, an AVI stream's chunks), each frame an OGM audio packet.
#ifndef CONVKIT_MUX_AUDIO_AUDIO_FRAME_INPUT_H
#define CONVKIT_MUX_AUDIO_AUDIO_FRAME_INPUT_H

#include <string>

#include "formats/byte_source.h"
#include "mux/ogm/ogm_stream_header.h"

namespace mux::graph {

class AudioFrameInput {
public:
    virtual ~AudioFrameInput() = default;
    // Reads what the first frame of `bytes` (from its start; it must
    // outlive the input) says; `name` names the stream in messages. False
    // (see error()) when the bytes cannot be read or are not of the
    // input's format.
    virtual bool open(formats::ByteSource& bytes, const std::string& name) = 0;
    // The stream as the first frame gives it.
    virtual const AudioFormat& format() const = 0;
    // The next frame: 1 with one, 0 at the end of the audio (a last frame
    // cut short is left out, but for PCM, whose frames are any run of whole
    // samples), -1 when what follows a frame is none (see error()).
    virtual int next(Bytes& frame) = 0;
    virtual const std::string& error() const = 0;
};

}  // namespace mux::graph

#endif
