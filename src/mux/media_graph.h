// The media-graph service that the muxer drives: the component-model set-up,
// a filter graph with its control, event and seeking interfaces, the filters
// in it and their pins, and the text form the graph takes names in.
//
// Implementations: the Windows adapter over DirectShow (win32/) and fakes in
// the tests. Each operation stands for one COM or Win32 call, named in its
// comment; an implementation that is not DirectShow (a portable graph
// engine) gives the same answers for the cases listed.
//
// Results are HRESULTs: negative is a failure, 0 (S_OK) and positive values
// (S_FALSE…) are successes. An operation that hands out a handle through a
// reference parameter hands one out on success and sets it to null on
// failure.
//
// Handles are opaque: the logic never looks behind them, so each
// implementation decides what they point to. Every non-null handle handed
// out holds one reference, which the logic drops with exactly one release();
// a handle stays valid until then, also after its filter has left the graph
// or the graph has stopped. Handles passed in are ones handed out and not
// yet released, never null, except where an operation says it takes null.
// The logic releases a pin it passes over at once, and everything else at
// the end: pins first, then pin enumerators, the file sink and the filters,
// and last the graph's five interfaces in the order builder, control,
// event, filter graph, seeking. The five are views of one graph: a call
// through any of them acts on the same graph, and the graph (with its
// filters) may go when the last of them is released.
//
// Names — file names and filter names — pass as zero-terminated UTF-16
// text, as DirectShow takes them. Calls come from one thread, the one that
// called initialize(); the graph may stream on threads of its own between
// run() and stop().
#ifndef CONVKIT_MUX_MEDIA_GRAPH_H
#define CONVKIT_MUX_MEDIA_GRAPH_H

#include <cstdint>
#include <memory>
#include <string>

#include "mux/graph_results.h"

namespace mux {

// Room for a name in DirectShow's wide text, terminator included (MAX_PATH).
constexpr int kWideNameSize = 260;

// Event codes that wait_for_completion() reports (evcode.h).
constexpr std::int32_t kEventComplete = 0x01;      // EC_COMPLETE: every stream has ended
constexpr std::int32_t kEventUserAbort = 0x02;     // EC_USERABORT
constexpr std::int32_t kEventErrorAbort = 0x03;    // EC_ERRORABORT: the graph stopped on an error
constexpr std::int32_t kEventErrorAbortEx = 0x45;  // EC_ERRORABORTEX: the same, with a text

// The graph's interfaces: IGraphBuilder, IMediaControl, IMediaEventEx,
// IMediaSeeking, IFilterGraph.
struct GraphBuilder;
struct MediaControl;
struct MediaEvent;
struct MediaSeeking;
struct FilterGraph;
// IBaseFilter, the file writer's IFileSinkFilter, IEnumPins, IPin.
struct Filter;
struct FileSink;
struct PinEnumerator;
struct Pin;

// PIN_DIRECTION.
enum class PinDirection { input = 0, output = 1 };

class MediaGraph {
public:
    virtual ~MediaGraph() = default;

    // MultiByteToWideChar(CP_ACP, 0, name, -1, buffer, kWideNameSize): the
    // wide form of `name` in `wide`; false when it does not fit there or is
    // no text of the ANSI code page. That limit and that conversion are
    // Windows' own: elsewhere a name is bytes of any length that the file
    // system takes, and every one has a wide form that gives those bytes
    // back.
    virtual bool to_wide(const char* name, std::u16string& wide) = 0;

    // CoInitialize(NULL): a success (S_OK, or S_FALSE when the thread had it
    // already) is balanced by one uninitialize(); a failure is not.
    virtual GraphResult initialize() = 0;
    // CoUninitialize.
    virtual void uninitialize() = 0;

    // CoCreateInstance(CLSID_FilterGraph, NULL, CLSCTX_INPROC_SERVER,
    // IID_IGraphBuilder): a new, empty graph. Fails when initialize() did not
    // make the component model usable.
    virtual GraphResult create_filter_graph(GraphBuilder*& builder) = 0;
    // CoCreateInstance of the Ogg multiplexer's class id, context
    // CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IBaseFilter: a filter
    // outside any graph with one free input pin and one output pin.
    virtual GraphResult create_ogg_multiplexer(Filter*& multiplexer) = 0;
    // CoCreateInstance(CLSID_FileWriter, NULL, CLSCTX_INPROC_SERVER |
    // CLSCTX_INPROC_HANDLER, IID_IBaseFilter): a file writer with one input
    // pin, outside any graph.
    virtual GraphResult create_file_writer(Filter*& writer) = 0;

    // IUnknown::QueryInterface on the graph builder (IID_IMediaControl,
    // IID_IMediaEventEx, IID_IMediaSeeking, IID_IFilterGraph) and on the file
    // writer (IID_IFileSinkFilter; E_NOINTERFACE for a filter that is none).
    virtual GraphResult query_media_control(GraphBuilder* builder, MediaControl*& control) = 0;
    virtual GraphResult query_media_event(GraphBuilder* builder, MediaEvent*& event) = 0;
    virtual GraphResult query_media_seeking(GraphBuilder* builder, MediaSeeking*& seeking) = 0;
    virtual GraphResult query_filter_graph(GraphBuilder* builder, FilterGraph*& filters) = 0;
    virtual GraphResult query_file_sink(Filter* writer, FileSink*& sink) = 0;

    // IGraphBuilder::RenderFile(name, NULL): adds a source for the file and
    // connects whatever its streams need to be played. For an AVI file that
    // is the filter "AVI Splitter" with one output pin per stream, a video
    // decoder and "Video Renderer" (and "DirectVobSub (auto-loading
    // version)" when a subtitle file lies beside it). For an Ogg file whose
    // graph holds a multiplexer with a free input pin, each of its streams
    // is connected to a free multiplexer input instead of a renderer. Fails
    // when the file cannot be read or a stream cannot be connected.
    virtual GraphResult render_file(GraphBuilder* builder, const char16_t* name) = 0;

    // IFilterGraph::FindFilterByName: the filter of that name (names compare
    // exactly, case and blanks included); VFW_E_NOT_FOUND when there is none.
    virtual GraphResult find_filter_by_name(FilterGraph* filters, const char16_t* name, Filter*& filter) = 0;
    // IFilterGraph::RemoveFilter: the filter leaves the graph, its pins
    // disconnected from their peers; E_POINTER for a null filter.
    virtual GraphResult remove_filter(FilterGraph* filters, Filter* filter) = 0;
    // IFilterGraph::AddFilter(filter, NULL): the filter joins the graph under
    // a name the graph makes up.
    virtual GraphResult add_filter(FilterGraph* filters, Filter* filter) = 0;
    // IFilterGraph::ConnectDirect(output, input, NULL): the two pins are
    // connected with no filter between them; E_POINTER when either is null,
    // a failure when they cannot be (two inputs, a pin already connected,
    // media the input refuses).
    virtual GraphResult connect_direct(FilterGraph* filters, Pin* output, Pin* input) = 0;

    // IBaseFilter::EnumPins: an enumerator of the filter's pins as they are
    // now, in the filter's order.
    virtual GraphResult enum_pins(Filter* filter, PinEnumerator*& pins) = 0;
    // IEnumPins::Next(1, &pin, &fetched): the next pin, or null when none is
    // left (fetched 0) or the enumeration fails.
    virtual Pin* next_pin(PinEnumerator* pins) = 0;
    // IPin::QueryDirection; `direction` is left as it was on failure.
    virtual GraphResult query_direction(Pin* pin, PinDirection& direction) = 0;

    // IFileSinkFilter2::SetMode(AM_FILE_OVERWRITE) through QueryInterface on
    // the file sink: the file is truncated when it is opened, so no tail of
    // a longer file stays behind the output. E_NOINTERFACE from a writer
    // that offers no IFileSinkFilter2; S_OK from one that always truncates.
    virtual GraphResult set_overwrite_mode(FileSink* sink) = 0;

    // IFileSinkFilter::SetFileName(name, NULL): every later run writes the
    // multiplexer's output to that file, creating it or replacing what was
    // there; the file is opened when the graph runs and complete and closed
    // when it stops.
    virtual GraphResult set_file_name(FileSink* sink, const char16_t* name) = 0;

    // IMediaSeeking::GetPositions(&current, &stop), in 100 ns units: on a
    // freshly built graph 0 and the material's end. Both are left as they
    // were on failure (a graph that reports no positions).
    virtual GraphResult get_positions(MediaSeeking* seeking, std::int64_t& current, std::int64_t& stop) = 0;
    // IMediaSeeking::SetPositions(&start, AM_SEEKING_AbsolutePositioning,
    // &stop, AM_SEEKING_AbsolutePositioning): the next run covers the
    // material from start to stop. Fails (E_INVALIDARG from the portable
    // engine) when a position cannot be sought to, such as one inside the
    // material with no key frame after the first to begin a part at.
    virtual GraphResult set_positions(MediaSeeking* seeking, std::int64_t start, std::int64_t stop) = 0;

    // IMediaControl::Run: the graph starts streaming and returns at once.
    virtual GraphResult run(MediaControl* control) = 0;
    // IMediaEventEx::WaitForCompletion(timeout_ms, &event_code): blocks
    // until the run ends or the time-out runs out. S_OK with kEventComplete
    // when every stream has ended; S_OK with kEventErrorAbort,
    // kEventErrorAbortEx or kEventUserAbort when the graph gave up (a read
    // error, a full disk…); kAbort, event code 0, when the time ran
    // out first; VFW_E_WRONG_STATE when the graph is not running.
    virtual GraphResult wait_for_completion(MediaEvent* event, std::int32_t timeout_ms,
                                            std::int32_t& event_code) = 0;
    // How many video frames the running graph has handed its file writer
    // in this run, for a caller that shows progress between waits; -1 from
    // a graph that does not count them (DirectShow, the fakes). The engine
    // counts them on its streaming thread; any thread may ask.
    virtual std::int64_t frames_streamed(MediaEvent* /*event*/) { return -1; }
    // The run is not to be kept, whether or not its streams have ended:
    // the next stop() ends it and removes its output (the engine, which
    // writes under a name of its own until then). A graph that writes its
    // file directly (DirectShow, the fakes) does nothing; its caller
    // removes the file it created.
    virtual void abandon_run(MediaControl* /*control*/) {}
    // IMediaControl::Stop: the streaming ends and the output file is
    // complete and closed, free to be renamed or removed.
    virtual GraphResult stop(MediaControl* control) = 0;

    // IUnknown::Release of each handle.
    virtual void release(GraphBuilder* builder) = 0;
    virtual void release(MediaControl* control) = 0;
    virtual void release(MediaEvent* event) = 0;
    virtual void release(MediaSeeking* seeking) = 0;
    virtual void release(FilterGraph* filters) = 0;
    virtual void release(Filter* filter) = 0;
    virtual void release(FileSink* sink) = 0;
    virtual void release(PinEnumerator* pins) = 0;
    virtual void release(Pin* pin) = 0;
};

// The service combine_avi_ogg uses: DirectShow in the DLL, convkit's own
// engine (graph/) everywhere else.
MediaGraph& default_media_graph();

// The service that muxes when the default one cannot build the muxing
// graph, or null when there is none: in the DLL, the engine, as long as
// the Ogg modules it needs load (a system without DivX decoders or an Ogg
// multiplexer filter still muxes); null where the default is the engine.
// The call holds what it gives until it returns: in the DLL that holds
// the modules found loaded, so that the engine's own loads of them only
// count (each first load of an Ogg module costs milliseconds under Wine).
std::shared_ptr<MediaGraph> fallback_media_graph();

}  // namespace mux

#endif
