// A media-graph service that plays DirectShow's part in the muxer's tests:
// a graph of named filters with pins, whose file writer writes a small file
// per run. Every call goes to a log, any call can be made to fail, and every
// handle handed out is tracked, so that a test sees what was called in which
// order and that each handle was released exactly once.
#ifndef CONVKIT_TESTS_UNIT_MUX_FAKE_MEDIA_GRAPH_H
#define CONVKIT_TESTS_UNIT_MUX_FAKE_MEDIA_GRAPH_H

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "mux/graph_results.h"
#include "mux/media_graph.h"

namespace mux_testing {

using mux::GraphResult;
using mux::PinDirection;

// The platform's answers that the fake gives or a test sets up.
using mux::kNoInterface;
using mux::kPointer;
using mux::kAccessDenied;
using mux::kNotInitialized;
using mux::kAlreadyConnected;
using mux::kNoDirection;
using mux::kNotFound;
using mux::kCannotRender;
using mux::kNotRegistered;
using mux::kTypeNotAccepted;
using mux::kWrongState;
using mux::kNotInGraph;
using mux::kUnexpected;
constexpr GraphResult kFalse = 1;  // S_FALSE
constexpr GraphResult kNotImplemented = static_cast<GraphResult>(0x80004001u);  // E_NOTIMPL
constexpr GraphResult kFail = static_cast<GraphResult>(0x80004005u);            // E_FAIL

// One answer of WaitForCompletion.
struct WaitAnswer {
    GraphResult result;
    std::int32_t event_code;
};
const WaitAnswer kTimedOut{mux::kAbort, 0};
const WaitAnswer kCompleted{0, mux::kEventComplete};

struct FakeSetup {
    // The filters that rendering the AVI file adds, by name.
    std::vector<std::u16string> avi_filters{u"AVI Splitter", u"DivX Decoder Filter", u"Video Renderer"};
    std::vector<PinDirection> splitter_pins{PinDirection::input, PinDirection::output, PinDirection::output};
    // Which of the splitter's outputs (0: the first) feeds the decoder; the
    // ones before it stay connected to renderers of their own (an AVI whose
    // first stream is its audio).
    int video_output = 0;
    std::vector<PinDirection> multiplexer_pins{PinDirection::input, PinDirection::output};
    std::vector<PinDirection> writer_pins{PinDirection::input};
    // What GetPositions reports.
    std::int64_t current = 0;
    std::int64_t stop = 600000000;  // a minute
    // Calls that answer other than S_OK, by their log entry ("RenderFile
    // film.avi"), with their answer; a failing call hands out nothing.
    std::map<std::string, GraphResult> answers;
    // Answers of WaitForCompletion while the graph runs, in turn; once they
    // are used up, every wait completes.
    std::deque<WaitAnswer> waits;
    // Answers of Stop, in turn (then S_OK), unless `answers` has one.
    std::deque<GraphResult> stop_answers;
    // The SetFileName call (1: the first) that answers E_ACCESSDENIED; 0: none.
    int failing_file_name = 0;
    // Called as each run starts, with its number (1: the first), before the
    // writer writes.
    std::function<void(int)> on_run;
};

class FakeMediaGraph final : public mux::MediaGraph {
public:
    explicit FakeMediaGraph(FakeSetup setup) : setup_(std::move(setup)) {}

    // The calls made, one entry each, releases as "Release <what>".
    const std::vector<std::string>& log() const { return log_; }
    // The entries of log() that start with `prefix`.
    std::vector<std::string> calls(const std::string& prefix) const;
    // Handles handed out and not released, and handles released twice or
    // never handed out; both empty after a well-behaved call.
    std::vector<std::string> unreleased() const;
    const std::vector<std::string>& misuses() const { return misuses_; }
    // The wait time-outs asked for.
    const std::vector<std::int32_t>& timeouts() const { return timeouts_; }

    bool to_wide(const char* name, std::u16string& wide) override;
    GraphResult initialize() override;
    void uninitialize() override;
    GraphResult create_filter_graph(mux::GraphBuilder*& builder) override;
    GraphResult create_ogg_multiplexer(mux::Filter*& multiplexer) override;
    GraphResult create_file_writer(mux::Filter*& writer) override;
    GraphResult query_media_control(mux::GraphBuilder* builder, mux::MediaControl*& control) override;
    GraphResult query_media_event(mux::GraphBuilder* builder, mux::MediaEvent*& event) override;
    GraphResult query_media_seeking(mux::GraphBuilder* builder, mux::MediaSeeking*& seeking) override;
    GraphResult query_filter_graph(mux::GraphBuilder* builder, mux::FilterGraph*& filters) override;
    GraphResult query_file_sink(mux::Filter* writer, mux::FileSink*& sink) override;
    GraphResult render_file(mux::GraphBuilder* builder, const char16_t* name) override;
    GraphResult find_filter_by_name(mux::FilterGraph* filters, const char16_t* name, mux::Filter*& filter) override;
    GraphResult remove_filter(mux::FilterGraph* filters, mux::Filter* filter) override;
    GraphResult add_filter(mux::FilterGraph* filters, mux::Filter* filter) override;
    GraphResult connect_direct(mux::FilterGraph* filters, mux::Pin* output, mux::Pin* input) override;
    GraphResult enum_pins(mux::Filter* filter, mux::PinEnumerator*& pins) override;
    mux::Pin* next_pin(mux::PinEnumerator* pins) override;
    GraphResult query_direction(mux::Pin* pin, PinDirection& direction) override;
    GraphResult set_overwrite_mode(mux::FileSink* sink) override;
    GraphResult set_file_name(mux::FileSink* sink, const char16_t* name) override;
    GraphResult get_positions(mux::MediaSeeking* seeking, std::int64_t& current, std::int64_t& stop) override;
    GraphResult set_positions(mux::MediaSeeking* seeking, std::int64_t start, std::int64_t stop) override;
    GraphResult run(mux::MediaControl* control) override;
    GraphResult wait_for_completion(mux::MediaEvent* event, std::int32_t timeout_ms,
                                    std::int32_t& event_code) override;
    GraphResult stop(mux::MediaControl* control) override;
    void release(mux::GraphBuilder* builder) override { drop(builder); }
    void release(mux::MediaControl* control) override { drop(control); }
    void release(mux::MediaEvent* event) override { drop(event); }
    void release(mux::MediaSeeking* seeking) override { drop(seeking); }
    void release(mux::FilterGraph* filters) override { drop(filters); }
    void release(mux::Filter* filter) override { drop(filter); }
    void release(mux::FileSink* sink) override { drop(sink); }
    void release(mux::PinEnumerator* pins) override { drop(pins); }
    void release(mux::Pin* pin) override { drop(pin); }

private:
    struct FakeFilter {
        std::string name;
        std::vector<PinDirection> pins;
        bool in_graph = false;
    };
    // What a handle points to: one per handle handed out.
    struct Handle {
        std::string label;        // "filter Video Renderer", "pin AVI Splitter 1"…
        FakeFilter* filter = nullptr;
        int pin = -1;             // a pin: its index in the filter; an enumerator: the next one
        bool released = false;
    };

    template <typename Type>
    Type* hand_out(const std::string& label, FakeFilter* filter = nullptr, int pin = -1);
    Handle* handle(const void* pointer);
    template <typename Type>
    void drop(Type* pointer) {
        release_handle(reinterpret_cast<const void*>(pointer));
    }
    void release_handle(const void* pointer);
    // Logs the call; the failure set up for it, else `result`.
    GraphResult call(const std::string& entry, GraphResult result = 0);
    FakeFilter* add(const std::string& name, const std::vector<PinDirection>& pins);
    template <typename Type>
    GraphResult query(mux::GraphBuilder* builder, const char* interface_name, const char* label, Type*& found);

    FakeSetup setup_;
    bool com_usable_ = false;
    std::deque<FakeFilter> filters_;
    std::deque<Handle> handles_;
    std::map<std::pair<const FakeFilter*, int>, bool> connected_;
    std::pair<const FakeFilter*, int> video_pin_{nullptr, -1};  // the splitter's video output
    const FakeFilter* video_peer_ = nullptr;                     // the filter it feeds after rendering
    std::string file_name_;  // UTF-8
    int renders_ = 0;
    int runs_ = 0;
    int file_names_ = 0;
    bool running_ = false;
    std::vector<std::string> log_;
    std::vector<std::string> misuses_;
    std::vector<std::int32_t> timeouts_;
};

}  // namespace mux_testing

#endif
