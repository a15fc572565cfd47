// An audio file read one frame of its codec at a time, each frame an OGM
// audio packet of the same count of samples.
#ifndef CONVKIT_MUX_GRAPH_AUDIO_FRAME_INPUT_H
#define CONVKIT_MUX_GRAPH_AUDIO_FRAME_INPUT_H

#include <string>

#include "mux/graph/ogm_stream_header.h"

namespace mux::graph {

class AudioFrameInput {
public:
    virtual ~AudioFrameInput() = default;
    // Opens `path` and reads what its first frame says. False (see error())
    // when the file cannot be read or is not of the input's format.
    virtual bool open(const char* path) = 0;
    // The stream as the first frame gives it.
    virtual const AudioFormat& format() const = 0;
    // The next frame: 1 with one, 0 at the end of the audio (a last frame
    // cut short is left out), -1 when what follows a frame is none (see
    // error()).
    virtual int next(Bytes& frame) = 0;
    virtual const std::string& error() const = 0;
};

}  // namespace mux::graph

#endif
