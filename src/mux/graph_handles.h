// Everything a combine call obtains from the graph service, held until the
// call ends and then released in the order the service's contract gives.
#ifndef CONVKIT_MUX_GRAPH_HANDLES_H
#define CONVKIT_MUX_GRAPH_HANDLES_H

#include "mux/media_graph.h"

namespace mux {

// The multiplexer's pins as it enumerates them; later ones are not looked at.
constexpr int kMultiplexerPinRoom = 10;

struct GraphHandles {
    GraphBuilder* builder = nullptr;
    MediaControl* control = nullptr;
    MediaEvent* event = nullptr;
    MediaSeeking* seeking = nullptr;
    FilterGraph* filters = nullptr;

    Filter* decoder = nullptr;  // the DivX decoder that was found
    Filter* renderer = nullptr;
    Filter* subtitles = nullptr;
    Filter* splitter = nullptr;
    Filter* multiplexer = nullptr;
    Filter* writer = nullptr;
    FileSink* sink = nullptr;

    PinEnumerator* splitter_pins = nullptr;
    PinEnumerator* multiplexer_pins = nullptr;
    PinEnumerator* writer_pins = nullptr;
    Pin* video_output = nullptr;
    Pin* multiplexer_pin[kMultiplexerPinRoom] = {};
    Pin* writer_input = nullptr;

    // Pins, pin enumerators, the file sink, the filters, then the graph's
    // builder, control, event, filter graph and seeking interfaces.
    void release(MediaGraph& graph);
};

}  // namespace mux

#endif
