#include "mux/build_graph.h"

#include "mux/filter_names.h"
#include "mux/graph_results.h"

namespace mux {
namespace {

bool has_direction(MediaGraph& graph, Pin* pin, PinDirection wanted) {
    PinDirection direction = wanted == PinDirection::input ? PinDirection::output : PinDirection::input;
    return !failed(graph.query_direction(pin, direction)) && direction == wanted;
}

// The filter's first pin of that direction, or null; the pins before it are
// released as they are passed.
Pin* first_pin(MediaGraph& graph, Filter* filter, PinDirection wanted, PinEnumerator*& pins) {
    if (failed(graph.enum_pins(filter, pins)) || pins == nullptr) return nullptr;
    while (Pin* pin = graph.next_pin(pins)) {
        if (has_direction(graph, pin, wanted)) return pin;
        graph.release(pin);
    }
    return nullptr;
}

// The multiplexer's pins into the table; the pins to connect are the last
// input and the last pin of another direction (slot 0 when there is none).
struct PinChoice {
    int input = 0;
    int output = 0;
};

PinChoice list_multiplexer_pins(MediaGraph& graph, GraphHandles& held) {
    PinChoice choice;
    if (failed(graph.enum_pins(held.multiplexer, held.multiplexer_pins)) || held.multiplexer_pins == nullptr)
        return choice;
    for (int k = 0; k < kMultiplexerPinRoom; ++k) {
        Pin* pin = graph.next_pin(held.multiplexer_pins);
        if (pin == nullptr) break;
        held.multiplexer_pin[k] = pin;
        (has_direction(graph, pin, PinDirection::input) ? choice.input : choice.output) = k;
    }
    return choice;
}

// The AVI's playback graph without the filters that would decode and show
// its video.
GraphResult take_out_playback(MediaGraph& graph, GraphHandles& held) {
    if (failed(graph.find_filter_by_name(held.filters, kDivxDecoder, held.decoder)))
        graph.find_filter_by_name(held.filters, kDivxDvdDecompressor, held.decoder);
    // With neither decoder found this removes no filter, and fails.
    GraphResult result = graph.remove_filter(held.filters, held.decoder);
    if (failed(result)) return result;
    if (failed(result = graph.find_filter_by_name(held.filters, kVideoRenderer, held.renderer))) return result;
    if (failed(result = graph.remove_filter(held.filters, held.renderer))) return result;
    // Subtitles are only there when a subtitle file lies beside the AVI.
    if (!failed(graph.find_filter_by_name(held.filters, kSubtitleFilter, held.subtitles)))
        graph.remove_filter(held.filters, held.subtitles);
    return kOk;
}

// Splitter → multiplexer → file writer.
GraphResult route_video(MediaGraph& graph, GraphHandles& held) {
    GraphResult result = graph.find_filter_by_name(held.filters, kAviSplitter, held.splitter);
    if (failed(result)) return result;
    // The AVI's video is its first stream as a rule; its pin is free now
    // that the decoder is gone.
    held.video_output = first_pin(graph, held.splitter, PinDirection::output, held.splitter_pins);

    if (failed(result = graph.create_ogg_multiplexer(held.multiplexer))) return result;
    if (failed(result = graph.add_filter(held.filters, held.multiplexer))) return result;
    const PinChoice choice = list_multiplexer_pins(graph, held);

    if (failed(result = graph.create_file_writer(held.writer))) return result;
    if (failed(result = graph.add_filter(held.filters, held.writer))) return result;
    held.writer_input = first_pin(graph, held.writer, PinDirection::input, held.writer_pins);

    result = graph.connect_direct(held.filters, held.video_output, held.multiplexer_pin[choice.input]);
    // A file whose first stream is its audio (ffmpeg puts the streams in the
    // order it is given them): that pin is still connected to its renderer,
    // and the splitter's later output pins are tried in order, as ogmmerge
    // takes an AVI's video wherever it is. The first refusal stays the
    // result when none connects; any other refusal ends the call as it is.
    const bool first_is_taken = result == kAlreadyConnected;
    while (first_is_taken && failed(result) && held.video_output != nullptr) {
        Pin* next = graph.next_pin(held.splitter_pins);
        if (next == nullptr) break;
        if (has_direction(graph, next, PinDirection::output) &&
            !failed(graph.connect_direct(held.filters, next, held.multiplexer_pin[choice.input]))) {
            graph.release(held.video_output);
            held.video_output = next;
            result = kOk;
        } else {
            graph.release(next);
        }
    }
    if (failed(result)) return result;
    return graph.connect_direct(held.filters, held.multiplexer_pin[choice.output], held.writer_input);
}

}  // namespace

GraphResult build_graph(MediaGraph& graph, const WideNames& names, GraphHandles& held) {
    GraphResult result = graph.create_filter_graph(held.builder);
    if (failed(result)) return result;
    // Every later step goes through these: a graph that lacks one cannot
    // be run.
    if (failed(result = graph.query_media_control(held.builder, held.control))) return result;
    if (failed(result = graph.query_media_event(held.builder, held.event))) return result;
    if (failed(result = graph.query_media_seeking(held.builder, held.seeking))) return result;

    if (failed(result = graph.render_file(held.builder, names.avi.c_str()))) return result;
    if (failed(result = graph.query_filter_graph(held.builder, held.filters))) return result;
    if (failed(result = take_out_playback(graph, held))) return result;
    if (failed(result = route_video(graph, held))) return result;
    if (failed(result = graph.render_file(held.builder, names.ogg.c_str()))) return result;
    return kOk;
}

GraphResult set_output_name(MediaGraph& graph, const char16_t* out, GraphHandles& held) {
    // Without a file name the writer would have nowhere to write.
    const GraphResult result = graph.query_file_sink(held.writer, held.sink);
    if (failed(result)) return result;
    // Not examined: a writer without the mode may still write whole files.
    graph.set_overwrite_mode(held.sink);
    return graph.set_file_name(held.sink, out);
}

}  // namespace mux
