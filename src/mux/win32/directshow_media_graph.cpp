// The media-graph service of Windows: DirectShow's filter graph manager and
// the filters registered with the component model.
#include <windows.h>
#include <control.h>
#include <strmif.h>

#include "mux/media_graph.h"
#include "mux/win32/ansi_names.h"

namespace mux {
namespace {

// The identifiers, defined here so that no import library of GUIDs is needed.
const CLSID kFilterGraph = {0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID kGraphBuilder = {0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID kMediaControl = {0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID kMediaEventEx = {0x56A868C0, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID kMediaSeeking = {0x36B73880, 0xC2C8, 0x11CF, {0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60}};
const IID kFilterGraphInterface = {0x56A8689F, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const IID kBaseFilter = {0x56A86895, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const CLSID kFileWriter = {0x8596E5F0, 0x0DA5, 0x11D0, {0xBD, 0x21, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
const IID kFileSinkFilter = {0xA2104830, 0x7C70, 0x11CF, {0x8B, 0xCE, 0x00, 0xAA, 0x00, 0xA3, 0xF1, 0xA6}};
const IID kFileSinkFilter2 = {0x00855B90, 0xCE1B, 0x11D0, {0xBD, 0x4F, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
const CLSID kOggMultiplexer = {0x8CAE96B7, 0x85B1, 0x4605, {0xB2, 0x3C, 0x17, 0xFF, 0x52, 0x62, 0xB2, 0x96}};

// The filters come as in-process servers or handlers.
constexpr DWORD kFilterContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;

// Only the static type changes here; no QueryInterface is made. A handle must therefore be cast
// back to the very interface it was obtained as: COM interfaces of one object may sit at different
// addresses, and a mismatch would call through the wrong table.
template <typename Interface, typename Handle>
Interface* as(Handle* handle) {
    return reinterpret_cast<Interface*>(handle);
}

// WCHAR and char16_t are both 16 bits wide on Windows, so the text is neither converted nor
// copied, and the result lives only as long as `text`.
const WCHAR* wide(const char16_t* text) { return reinterpret_cast<const WCHAR*>(text); }

// QueryInterface into a handle of the port's type.
template <typename Handle>
GraphResult query(IUnknown* object, const IID& id, Handle*& handle) {
    void* found = nullptr;
    const HRESULT result = object->QueryInterface(id, &found);
    // The handle carries the exact pointer returned for `id`, with the reference QueryInterface
    // added; the caller gives it back through release. On failure it is null, whatever it held
    // before.
    handle = SUCCEEDED(result) ? static_cast<Handle*>(found) : nullptr;
    return result;
}

// Needs COM initialized on the calling thread, so initialize comes before it. The new object is
// not aggregated and starts with one reference, owned by the caller. A class that is not
// registered comes back as a failure code and a null handle.
template <typename Handle>
GraphResult create(const CLSID& type, DWORD context, const IID& id, Handle*& handle) {
    void* created = nullptr;
    const HRESULT result = CoCreateInstance(type, nullptr, context, id, &created);
    handle = SUCCEEDED(result) ? static_cast<Handle*>(created) : nullptr;
    return result;
}

// Holds no state: each call works on the handles passed in, and every reference it hands out is
// the caller's to release.
class DirectShowGraph final : public MediaGraph {
public:
    bool to_wide(const char* name, std::u16string& wide) override { return ansi_to_wide(name, wide); }

    // On a thread that already has COM in the same mode this gives S_FALSE, a success that still
    // needs its own uninitialize. A failure, such as a thread set up for another mode, must not be
    // paired with one.
    GraphResult initialize() override { return CoInitialize(nullptr); }
    void uninitialize() override { CoUninitialize(); }

    GraphResult create_filter_graph(GraphBuilder*& builder) override {
        return create(kFilterGraph, CLSCTX_INPROC_SERVER, kGraphBuilder, builder);
    }
    GraphResult create_ogg_multiplexer(Filter*& multiplexer) override {
        return create(kOggMultiplexer, kFilterContext, kBaseFilter, multiplexer);
    }
    GraphResult create_file_writer(Filter*& writer) override {
        return create(kFileWriter, kFilterContext, kBaseFilter, writer);
    }

    GraphResult query_media_control(GraphBuilder* builder, MediaControl*& control) override {
        return query(as<IGraphBuilder>(builder), kMediaControl, control);
    }
    GraphResult query_media_event(GraphBuilder* builder, MediaEvent*& event) override {
        // The handle holds an IMediaEventEx pointer, which is why wait_for_completion and release
        // cast to that and not to IMediaEvent.
        return query(as<IGraphBuilder>(builder), kMediaEventEx, event);
    }
    GraphResult query_media_seeking(GraphBuilder* builder, MediaSeeking*& seeking) override {
        return query(as<IGraphBuilder>(builder), kMediaSeeking, seeking);
    }
    GraphResult query_filter_graph(GraphBuilder* builder, FilterGraph*& filters) override {
        return query(as<IGraphBuilder>(builder), kFilterGraphInterface, filters);
    }
    GraphResult query_file_sink(Filter* writer, FileSink*& sink) override {
        return query(as<IBaseFilter>(writer), kFileSinkFilter, sink);
    }

    GraphResult render_file(GraphBuilder* builder, const char16_t* name) override {
        return as<IGraphBuilder>(builder)->RenderFile(wide(name), nullptr);
    }

    GraphResult find_filter_by_name(FilterGraph* filters, const char16_t* name, Filter*& filter) override {
        IBaseFilter* found = nullptr;
        const HRESULT result = as<IFilterGraph>(filters)->FindFilterByName(wide(name), &found);
        // A found filter comes with a reference of its own, to be released even after the filter
        // is removed from the graph.
        filter = SUCCEEDED(result) ? reinterpret_cast<Filter*>(found) : nullptr;
        return result;
    }
    // Null is refused here: graph managers differ in what they answer to it.
    GraphResult remove_filter(FilterGraph* filters, Filter* filter) override {
        if (filter == nullptr) return E_POINTER;
        return as<IFilterGraph>(filters)->RemoveFilter(as<IBaseFilter>(filter));
    }
    GraphResult add_filter(FilterGraph* filters, Filter* filter) override {
        // The graph takes its own reference, so the caller's remains to be released. The null
        // leaves the naming of the filter to the graph.
        return as<IFilterGraph>(filters)->AddFilter(as<IBaseFilter>(filter), nullptr);
    }
    GraphResult connect_direct(FilterGraph* filters, Pin* output, Pin* input) override {
        if (output == nullptr || input == nullptr) return E_POINTER;
        // Connects just these two pins, with no filter inserted between them; the null media type
        // lets the pins agree on one themselves.
        return as<IFilterGraph>(filters)->ConnectDirect(as<IPin>(output), as<IPin>(input), nullptr);
    }

    GraphResult enum_pins(Filter* filter, PinEnumerator*& pins) override {
        IEnumPins* found = nullptr;
        const HRESULT result = as<IBaseFilter>(filter)->EnumPins(&found);
        pins = SUCCEEDED(result) ? reinterpret_cast<PinEnumerator*>(found) : nullptr;
        return result;
    }
    Pin* next_pin(PinEnumerator* pins) override {
        IPin* pin = nullptr;
        ULONG fetched = 0;
        // Next answers S_FALSE at the end, which FAILED does not catch, so the fetched count
        // decides. An error also ends the enumeration as null. A returned pin carries a reference.
        if (FAILED(as<IEnumPins>(pins)->Next(1, &pin, &fetched)) || fetched == 0) return nullptr;
        return reinterpret_cast<Pin*>(pin);
    }
    GraphResult query_direction(Pin* pin, PinDirection& direction) override {
        PIN_DIRECTION found = PINDIR_INPUT;
        const HRESULT result = as<IPin>(pin)->QueryDirection(&found);
        // On failure `direction` keeps the caller's value.
        if (SUCCEEDED(result)) direction = found == PINDIR_INPUT ? PinDirection::input : PinDirection::output;
        return result;
    }

    GraphResult set_overwrite_mode(FileSink* sink) override {
        IFileSinkFilter2* sink2 = nullptr;
        HRESULT result = as<IFileSinkFilter>(sink)->QueryInterface(kFileSinkFilter2, reinterpret_cast<void**>(&sink2));
        if (FAILED(result)) return result;
        // Makes the writer replace an existing file. Without it, 8 MB written over a 10 MB file
        // would leave the old last 2 MB behind.
        result = sink2->SetMode(AM_FILE_OVERWRITE);
        // This second interface is needed only for the one call, so its reference ends here on
        // success and failure alike.
        sink2->Release();
        return result;
    }

    GraphResult set_file_name(FileSink* sink, const char16_t* name) override {
        return as<IFileSinkFilter>(sink)->SetFileName(wide(name), nullptr);
    }

    GraphResult get_positions(MediaSeeking* seeking, std::int64_t& current, std::int64_t& stop) override {
        LONGLONG now = 0, end = 0;
        const HRESULT result = as<IMediaSeeking>(seeking)->GetPositions(&now, &end);
        // Both values move together or not at all, so a caller's starting zeros survive a failure.
        if (SUCCEEDED(result)) current = now, stop = end;
        return result;
    }
    GraphResult set_positions(MediaSeeking* seeking, std::int64_t start, std::int64_t stop) override {
        // SetPositions takes pointers and may write through them, hence the local copies. Both
        // values are absolute: in DirectShow's default 100 ns units, 0 and 50000000 select the
        // first five seconds.
        LONGLONG from = start, to = stop;
        return as<IMediaSeeking>(seeking)->SetPositions(&from, AM_SEEKING_AbsolutePositioning, &to,
                                                        AM_SEEKING_AbsolutePositioning);
    }

    GraphResult run(MediaControl* control) override { return as<IMediaControl>(control)->Run(); }
    GraphResult wait_for_completion(MediaEvent* event, std::int32_t timeout_ms, std::int32_t& event_code) override {
        // A wait that runs out leaves the code at 0 and reports the timeout in the result, so
        // run_to_completion needs both values to tell it from an ended stream.
        LONG code = 0;
        const HRESULT result = as<IMediaEventEx>(event)->WaitForCompletion(timeout_ms, &code);
        event_code = code;
        return result;
    }
    GraphResult stop(MediaControl* control) override { return as<IMediaControl>(control)->Stop(); }

    // The handle's type picks the overload, and with it the interface cast to. None checks for
    // null, and all references must be gone before uninitialize.
    void release(GraphBuilder* builder) override { as<IGraphBuilder>(builder)->Release(); }
    void release(MediaControl* control) override { as<IMediaControl>(control)->Release(); }
    void release(MediaEvent* event) override { as<IMediaEventEx>(event)->Release(); }
    void release(MediaSeeking* seeking) override { as<IMediaSeeking>(seeking)->Release(); }
    void release(FilterGraph* filters) override { as<IFilterGraph>(filters)->Release(); }
    void release(Filter* filter) override { as<IBaseFilter>(filter)->Release(); }
    void release(FileSink* sink) override { as<IFileSinkFilter>(sink)->Release(); }
    void release(PinEnumerator* pins) override { as<IEnumPins>(pins)->Release(); }
    void release(Pin* pin) override { as<IPin>(pin)->Release(); }
};

}  // namespace

MediaGraph& default_media_graph() {
    // Built on the first call and shared by all callers, who must not delete it.
    static DirectShowGraph graph;
    return graph;
}

}  // namespace mux
