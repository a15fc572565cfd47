// The frames of an AVI's video stream as the multiplexer reads them.
#ifndef CONVKIT_MUX_INPUT_VIDEO_INPUT_H
#define CONVKIT_MUX_INPUT_VIDEO_INPUT_H

#include <cstdint>

#include "mux/ogm/ogm_stream_header.h"

namespace mux::graph {

class VideoInput {
public:
    virtual ~VideoInput() = default;
    virtual const VideoFormat& format() const = 0;
    // Frames in the stream, dropped (empty) ones included.
    virtual std::int32_t frame_count() const = 0;
    virtual bool is_key(std::int32_t frame) const = 0;
    // The frame's bytes, none for a dropped frame; false when they cannot
    // be read.
    virtual bool read_frame(std::int32_t frame, Bytes& bytes) = 0;
    // The frame's size in bytes, 0 for a dropped frame or one that cannot
    // be read. Inputs with an index answer from it; this reads the frame.
    virtual std::uint32_t frame_size(std::int32_t frame) {
        Bytes bytes;
        return read_frame(frame, bytes) ? static_cast<std::uint32_t>(bytes.size()) : 0;
    }
};

}  // namespace mux::graph

#endif
