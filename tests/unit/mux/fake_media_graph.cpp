/*
 * Imitates a DirectShow graph in memory for tests: filters, pins and connections are plain
 * records, and the pointers given to the code under test are addresses of Handle entries. Most
 * methods turn the call and its arguments into a text entry, pass it to call(), which logs it and
 * picks the answer, and then change the graph state if that answer is a success. Rendering the AVI
 * file creates the splitter chain, removing the decoder frees the splitter's video output, and
 * connect_direct can then join that output to the multiplexer. A run writes a small file under the
 * last accepted name, and waits succeed between a successful run and the next stop.
 */
#include "fake_media_graph.h"

#include <algorithm>
#include <cstdio>

#include "platform/utf16.h"

namespace mux_testing {
namespace {

// These names are compared as text to give a filter its special behaviour, so kSplitter has to
// match the entry in FakeSetup::avi_filters for the splitter to get its pins and connections.
const char kSplitter[] = "AVI Splitter";
const char kMultiplexer[] = "Ogg Multiplexer";
const char kWriter[] = "File Writer";

}  // namespace

// An entry shorter than the prefix does not match, and an empty prefix returns the whole log.
// Order is that of the calls.
std::vector<std::string> FakeMediaGraph::calls(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& entry : log_)
        if (entry.compare(0, prefix.size(), prefix) == 0) found.push_back(entry);
    return found;
}

std::vector<std::string> FakeMediaGraph::unreleased() const {
    std::vector<std::string> held;
    for (const auto& h : handles_)
        if (!h.released) held.push_back(h.label);
    return held;
}

template <typename Type>
Type* FakeMediaGraph::hand_out(const std::string& label, FakeFilter* filter, int pin) {
    // The entry's own address becomes the handle. A deque keeps its elements in place when it
    // grows at the end, so earlier handles stay valid; a vector could move them.
    handles_.push_back(Handle{label, filter, pin, false});
    return reinterpret_cast<Type*>(&handles_.back());
}

// Looks the pointer up by address without dereferencing it, so a foreign pointer is recorded as a
// misuse rather than read. Released entries stay in the list and are still found, which is what
// lets release_handle notice a second release.
FakeMediaGraph::Handle* FakeMediaGraph::handle(const void* pointer) {
    if (pointer == nullptr) {
        misuses_.push_back("a null handle passed where the port takes none");
        return nullptr;
    }
    for (auto& h : handles_)
        if (&h == pointer) return &h;
    misuses_.push_back("a handle that was never handed out");
    return nullptr;
}

void FakeMediaGraph::release_handle(const void* pointer) {
    Handle* h = handle(pointer);
    if (h == nullptr) return;
    // Logged before the check for a second release, so both releases show up in the log. A null or
    // unknown pointer appears in misuses_ instead.
    log_.push_back("Release " + h->label);
    if (h->released) misuses_.push_back("released twice: " + h->label);
    h->released = true;
}

// An answer set up by the test wins over the result passed in, and it is matched on the whole
// entry, arguments included: "RenderFile film.avi" does not affect the rendering of another file.
GraphResult FakeMediaGraph::call(const std::string& entry, GraphResult result) {
    log_.push_back(entry);
    const auto answer = setup_.answers.find(entry);
    return answer != setup_.answers.end() ? answer->second : result;
}

FakeMediaGraph::FakeFilter* FakeMediaGraph::add(const std::string& name, const std::vector<PinDirection>& pins) {
    // The filter starts outside the graph and has its own copy of the pins, so pins added later do
    // not alter setup_. The deque keeps the returned pointer valid as more filters are added.
    filters_.push_back(FakeFilter{name, pins, false});
    return &filters_.back();
}

// As DirectShow's adapter does: a name must fit MAX_PATH wide units.
bool FakeMediaGraph::to_wide(const char* name, std::u16string& wide) {
    log_.push_back(std::string("MultiByteToWideChar ") + name);
    wide = platform::utf16_from_utf8(name);
    // The strict comparison leaves one unit for the terminating zero. This method does not go
    // through call(), so setup_.answers has no influence on it.
    return static_cast<int>(wide.size()) < mux::kWideNameSize;
}

GraphResult FakeMediaGraph::initialize() {
    const GraphResult result = call("CoInitialize");
    // A failed start makes create_filter_graph answer kNotInitialized by default, which is how a
    // caller that ignores this result still meets the failure one step later.
    com_usable_ = !mux::failed(result);
    return result;
}

void FakeMediaGraph::uninitialize() { log_.push_back("CoUninitialize"); }

GraphResult FakeMediaGraph::create_filter_graph(mux::GraphBuilder*& builder) {
    const GraphResult result = call("CoCreateInstance FilterGraph", com_usable_ ? 0 : kNotInitialized);
    builder = mux::failed(result) ? nullptr : hand_out<mux::GraphBuilder>("graph builder");
    return result;
}

GraphResult FakeMediaGraph::create_ogg_multiplexer(mux::Filter*& multiplexer) {
    const GraphResult result = call("CoCreateInstance Ogg multiplexer");
    // Creating the filter does not place it in the graph; until add_filter does so,
    // find_filter_by_name does not see it and connect_direct answers kNotInGraph.
    multiplexer = mux::failed(result) ? nullptr
                                      : hand_out<mux::Filter>(std::string("filter ") + kMultiplexer,
                                                              add(kMultiplexer, setup_.multiplexer_pins));
    return result;
}

GraphResult FakeMediaGraph::create_file_writer(mux::Filter*& writer) {
    const GraphResult result = call("CoCreateInstance FileWriter");
    writer = mux::failed(result) ? nullptr
                                 : hand_out<mux::Filter>(std::string("filter ") + kWriter, add(kWriter, setup_.writer_pins));
    return result;
}

template <typename Type>
GraphResult FakeMediaGraph::query(mux::GraphBuilder* builder, const char* interface_name, const char* label,
                                  Type*& found) {
    // handle() has already noted the bad pointer; this second note tells which interface was being
    // asked for. The query then goes on and gives its normal answer.
    if (handle(builder) == nullptr) misuses_.push_back(std::string("QueryInterface without a graph: ") + label);
    const GraphResult result = call(std::string("QueryInterface ") + interface_name);
    found = mux::failed(result) ? nullptr : hand_out<Type>(label);
    return result;
}

GraphResult FakeMediaGraph::query_media_control(mux::GraphBuilder* builder, mux::MediaControl*& control) {
    return query(builder, "IMediaControl", "media control", control);
}
GraphResult FakeMediaGraph::query_media_event(mux::GraphBuilder* builder, mux::MediaEvent*& event) {
    return query(builder, "IMediaEventEx", "media event", event);
}
GraphResult FakeMediaGraph::query_media_seeking(mux::GraphBuilder* builder, mux::MediaSeeking*& seeking) {
    return query(builder, "IMediaSeeking", "media seeking", seeking);
}
GraphResult FakeMediaGraph::query_filter_graph(mux::GraphBuilder* builder, mux::FilterGraph*& filters) {
    return query(builder, "IFilterGraph", "filter graph", filters);
}

GraphResult FakeMediaGraph::query_file_sink(mux::Filter* writer, mux::FileSink*& sink) {
    const Handle* h = handle(writer);
    GraphResult result = call("QueryInterface IFileSinkFilter");
    // Just the file writer offers a file sink, so asking another filter, such as the multiplexer,
    // turns a success into kNoInterface.
    if (!mux::failed(result) && (h == nullptr || h->filter->name != kWriter)) result = kNoInterface;
    sink = mux::failed(result) ? nullptr : hand_out<mux::FileSink>("file sink");
    return result;
}

GraphResult FakeMediaGraph::render_file(mux::GraphBuilder*, const char16_t* name) {
    // The count goes up before the answer is known, so a failed first rendering still uses up the
    // AVI turn and the next call is treated as the Ogg file.
    const bool avi = renders_++ == 0;  // the AVI file is rendered first
    GraphResult result = call("RenderFile " + platform::utf8_from_utf16(name));
    if (mux::failed(result)) return result;
    if (avi) {
        FakeFilter* previous = nullptr;
        for (const auto& name16 : setup_.avi_filters) {
            const std::string filter_name = platform::utf8_from_utf16(name16.c_str());
            FakeFilter* filter = add(filter_name, filter_name == kSplitter
                                                      ? setup_.splitter_pins
                                                      : std::vector<PinDirection>{PinDirection::input});
            filter->in_graph = true;
            // The splitter's video output feeds the filter after it, the
            // decoder; the outputs before it are taken by their renderers.
            if (previous != nullptr && previous->name == kSplitter) {
                // Counts outputs apart from pin indexes. With pins input, output, output and
                // video_output 0, pin 1 becomes the video pin; with video_output 1, pin 1 is just
                // marked connected and pin 2 becomes the video pin.
                int outputs = 0;
                for (int k = 0; k < static_cast<int>(previous->pins.size()); ++k) {
                    if (previous->pins[k] != PinDirection::output) continue;
                    connected_[{previous, k}] = true;
                    if (outputs++ == setup_.video_output) {
                        video_pin_ = {previous, k};
                        video_peer_ = filter;
                        break;
                    }
                }
            }
            previous = filter;
        }
        return result;
    }
    // The Ogg file's stream goes to a free multiplexer input.
    for (auto& filter : filters_)
        if (filter.name == kMultiplexer && filter.in_graph)
            for (int k = 0; k < static_cast<int>(filter.pins.size()); ++k)
                if (filter.pins[k] == PinDirection::input && !connected_[{&filter, k}]) {
                    connected_[{&filter, k}] = true;
                    return result;
                }
    return kCannotRender;
}

GraphResult FakeMediaGraph::find_filter_by_name(mux::FilterGraph*, const char16_t* name, mux::Filter*& filter) {
    const std::string text = platform::utf8_from_utf16(name);
    GraphResult result = call("FindFilterByName " + text);
    FakeFilter* found = nullptr;
    for (auto& f : filters_)
        if (f.in_graph && f.name == text) found = &f;
    if (!mux::failed(result) && found == nullptr) result = kNotFound;
    // Each successful search hands out a new handle, even for a filter found before, and the
    // caller has to release every one of them.
    filter = mux::failed(result) ? nullptr : hand_out<mux::Filter>("filter " + text, found);
    return result;
}

GraphResult FakeMediaGraph::remove_filter(mux::FilterGraph*, mux::Filter* filter) {
    // Null is let through here without counting as a misuse: it is logged as "RemoveFilter null"
    // and answered with kPointer, so a test can follow a caller whose search for the filter
    // failed.
    const Handle* h = filter != nullptr ? handle(filter) : nullptr;
    GraphResult result = call("RemoveFilter " + (h != nullptr ? h->filter->name : std::string("null")));
    if (mux::failed(result)) return result;
    if (h == nullptr) return kPointer;
    if (!h->filter->in_graph) return kNotFound;
    // The record itself stays in filters_, so handles to the filter keep pointing at valid data
    // after its removal.
    h->filter->in_graph = false;
    // With the decoder gone, the splitter's video output is free.
    if (h->filter == video_peer_) connected_[video_pin_] = false;
    return result;
}

GraphResult FakeMediaGraph::add_filter(mux::FilterGraph*, mux::Filter* filter) {
    const Handle* h = handle(filter);
    const GraphResult result = call("AddFilter " + (h != nullptr ? h->filter->name : std::string("null")));
    if (!mux::failed(result) && h != nullptr) h->filter->in_graph = true;
    return result;
}

GraphResult FakeMediaGraph::connect_direct(mux::FilterGraph*, mux::Pin* output, mux::Pin* input) {
    const Handle* out = output != nullptr ? handle(output) : nullptr;
    const Handle* in = input != nullptr ? handle(input) : nullptr;
    const auto label = [](const Handle* h) {
        return h != nullptr ? h->filter->name + " " + std::to_string(h->pin) : std::string("null");
    };
    const GraphResult result = call("ConnectDirect " + label(out) + " -> " + label(in));
    if (mux::failed(result)) return result;
    if (out == nullptr || in == nullptr) return kPointer;
    if (out->filter->pins[out->pin] != PinDirection::output || in->filter->pins[in->pin] != PinDirection::input)
        return kNoDirection;
    if (!out->filter->in_graph || !in->filter->in_graph) return kNotInGraph;
    // Both references can be held at once because inserting into a std::map does not move its
    // existing elements.
    bool& out_connected = connected_[{out->filter, out->pin}];
    bool& in_connected = connected_[{in->filter, in->pin}];
    if (out_connected || in_connected) return kAlreadyConnected;
    out_connected = in_connected = true;
    // The multiplexer offers a new input for each one taken.
    if (in->filter->name == kMultiplexer) in->filter->pins.push_back(PinDirection::input);
    return result;
}

GraphResult FakeMediaGraph::enum_pins(mux::Filter* filter, mux::PinEnumerator*& pins) {
    Handle* h = handle(filter);
    pins = nullptr;
    // A bad handle returns before call(), so no EnumPins entry is logged for it.
    if (h == nullptr) return kPointer;
    const GraphResult result = call("EnumPins " + h->filter->name);
    pins = mux::failed(result) ? nullptr : hand_out<mux::PinEnumerator>("pins of " + h->filter->name, h->filter, 0);
    return result;
}

mux::Pin* FakeMediaGraph::next_pin(mux::PinEnumerator* pins) {
    Handle* h = handle(pins);
    if (h == nullptr) return nullptr;
    log_.push_back("Next " + h->filter->name);
    if (h->pin >= static_cast<int>(h->filter->pins.size())) return nullptr;
    // The enumerator's handle uses its pin field as a cursor, and the pin handed out gets a handle
    // of its own. Walking a filter with three pins to the end logs four Next entries, the last one
    // returning null.
    const int k = h->pin++;
    return hand_out<mux::Pin>("pin " + h->filter->name + " " + std::to_string(k), h->filter, k);
}

GraphResult FakeMediaGraph::query_direction(mux::Pin* pin, PinDirection& direction) {
    const Handle* h = handle(pin);
    if (h == nullptr) return kPointer;
    const GraphResult result = call("QueryDirection " + h->filter->name + " " + std::to_string(h->pin));
    // On failure the caller's variable keeps its former value.
    if (!mux::failed(result)) direction = h->filter->pins[h->pin];
    return result;
}

GraphResult FakeMediaGraph::set_overwrite_mode(mux::FileSink* sink) {
    if (handle(sink) == nullptr) return kPointer;
    return call("SetMode AM_FILE_OVERWRITE");
}

GraphResult FakeMediaGraph::set_file_name(mux::FileSink*, const char16_t* name) {
    // Counting before comparing makes the first call number 1, so the default of 0 matches no
    // call.
    const bool refused = ++file_names_ == setup_.failing_file_name;
    const GraphResult result = call("SetFileName " + platform::utf8_from_utf16(name), refused ? kAccessDenied : 0);
    // A refused name leaves the previous one in place, and that is the file the next run writes.
    if (!mux::failed(result)) file_name_ = platform::utf8_from_utf16(name);
    return result;
}

GraphResult FakeMediaGraph::get_positions(mux::MediaSeeking*, std::int64_t& current, std::int64_t& stop) {
    const GraphResult result = call("GetPositions");
    if (!mux::failed(result)) current = setup_.current, stop = setup_.stop;
    return result;
}

GraphResult FakeMediaGraph::set_positions(mux::MediaSeeking*, std::int64_t start, std::int64_t stop) {
    const GraphResult result = call("SetPositions " + std::to_string(start) + " " + std::to_string(stop));
    // As DirectShow's graph: the positions reported from now on.
    if (!mux::failed(result)) setup_.current = start, setup_.stop = stop;
    return result;
}

GraphResult FakeMediaGraph::run(mux::MediaControl*) {
    const GraphResult result = call("Run");
    // Leaving here keeps running_ as it was, so if the graph was stopped, a caller that waits
    // anyway gets kWrongState.
    if (mux::failed(result)) return result;
    running_ = true;
    ++runs_;
    // The callback comes before the file is opened, so a test can still look at or change the
    // directory as it was before this run's output.
    if (setup_.on_run) setup_.on_run(runs_);
    // The writer's output: which run wrote it.
    if (std::FILE* file = std::fopen(file_name_.c_str(), "wb")) {
        std::fprintf(file, "run %d\n", runs_);
        std::fclose(file);
    }
    return result;
}

GraphResult FakeMediaGraph::wait_for_completion(mux::MediaEvent*, std::int32_t timeout_ms, std::int32_t& event_code) {
    log_.push_back("WaitForCompletion");
    timeouts_.push_back(timeout_ms);
    // The count covers the waits of all runs together; from the 1001st on, each wait reports
    // completion whatever the graph's state.
    if (timeouts_.size() > 1000) {
        // A logic that never stops waiting: end the test instead of hanging.
        misuses_.push_back("waits without end");
        event_code = mux::kEventComplete;
        return 0;
    }
    if (!running_) {
        event_code = 0;
        return kWrongState;
    }
    WaitAnswer answer = kCompleted;
    // Prepared answers are used up only while the graph runs, so a wait on a stopped graph does
    // not consume one.
    if (!setup_.waits.empty()) {
        answer = setup_.waits.front();
        setup_.waits.pop_front();
    }
    event_code = answer.event_code;
    return answer.result;
}

GraphResult FakeMediaGraph::stop(mux::MediaControl*) {
    // The graph counts as stopped even when the answer is a failure. A prepared stop answer is
    // also taken from the queue when setup_.answers has an entry for "Stop" that overrides it.
    running_ = false;
    GraphResult result = 0;
    if (!setup_.stop_answers.empty()) {
        result = setup_.stop_answers.front();
        setup_.stop_answers.pop_front();
    }
    return call("Stop", result);
}

}  // namespace mux_testing
