/*
 * Serves the MediaGraph interface with an engine of its own, handing out small heap objects as
 * handles that share an Engine or a filter node. A caller initializes its thread, creates a
 * builder, queries further views of the same engine, and fills the graph by rendering files or by
 * adding and connecting filters. run() then traces the inputs through the graph, turns the stored
 * positions into a range and starts the engine's GraphRun, on which waiting, progress and stopping
 * act. Rendering, running and stopping turn a GraphFailure into a message and a result code.
 * Handles belong to the caller, who gives each back through release().
 */
#include "mux/graph/engine_media_graph.h"

#include <cstdio>
#include <string>

#include "formats/ogg/page_reader.h"
#include "mux/graph/avi_splitter.h"
#include "mux/graph/filter_graph.h"
#include "mux/graph/graph_run.h"
#include "mux/graph/ogg_multiplexer.h"
#include "mux/graph/ogg_source_filter.h"
#include "platform/messages.h"

namespace mux::graph {

// One filter graph: its filters, the positions of the next run, the run.
struct Engine {
    explicit Engine(platform::ModuleLoader& loader) : loader(loader) {}
    platform::ModuleLoader& loader;
    FilterSet filters;
    std::shared_ptr<OggLibraries> libraries;
    // Both bounds are in the unit of material_end, with which they are compared, and stay in force
    // for later runs until set_positions replaces them.
    std::int64_t start = 0;
    std::int64_t stop = -1;  // -1: the material's end
    GraphRun run;            // declared last: it ends before the rest goes
};

}  // namespace mux::graph

namespace mux {

// What the handles point to. The graph's five interfaces are views of one
// engine, which goes with the last of them.
struct GraphView {
    std::shared_ptr<graph::Engine> engine;
};
// The views hold the same thing but are separate types, so that the overloads of release() and the
// methods' parameters tell them apart.
struct GraphBuilder : GraphView {};
struct MediaControl : GraphView {};
struct MediaEvent : GraphView {};
struct MediaSeeking : GraphView {};
struct FilterGraph : GraphView {};
struct Filter {
    std::shared_ptr<graph::FilterNode> node;
};
struct FileSink : Filter {};
struct PinEnumerator {
    // Holds the node so that the bare pin pointers below stay valid after the caller releases the
    // filter handle.
    std::shared_ptr<graph::FilterNode> node;
    std::vector<graph::PinNode*> pins;  // as they were when enumerated
    std::size_t next = 0;
};
struct Pin {
    std::shared_ptr<graph::FilterNode> node;  // keeps the pin's owner
    graph::PinNode* pin;
};

}  // namespace mux

namespace mux::graph {
namespace {

// The port's boundary of the engine's failures: what `work` gives, or the
// result of the GraphFailure it throws after its message went to the call's
// sink.
template <typename Work>
GraphResult answer_failures(Work&& work) {
    // Only GraphFailure is caught; other exceptions pass on to the caller.
    try {
        return work();
    } catch (const GraphFailure& failure) {
        platform::say(platform::MessageLevel::error, failure.what());
        return failure.result();
    }
}

// The component model's stand-in: balanced calls per thread.
thread_local int initialized_on_thread = 0;


// Gives the caller a new handle with its own share of the builder's engine, so the views may be
// released in any order. `builder` must not be null.
template <typename View>
GraphResult view(GraphBuilder* builder, View*& out) {
    out = new View;
    out->engine = builder->engine;
    return kOk;
}

class EngineMediaGraph final : public MediaGraph {
public:
    EngineMediaGraph(platform::ModuleLoader& loader, NameText& names) : loader_(loader), names_(names) {}

    bool to_wide(const char* name, std::u16string& wide) override { return names_.to_wide(name, wide); }

    // The first call on a thread finds 0 and gives kOk, the second finds 1 and gives 1; both raise
    // the count, so both need an uninitialize().
    GraphResult initialize() override { return initialized_on_thread++ == 0 ? kOk : 1; }  // S_FALSE: had it
    void uninitialize() override {
        // A surplus call must not take the count below 0: from -1, the next initialize() would
        // bring it only to 0, and create_filter_graph would still refuse.
        if (initialized_on_thread > 0) --initialized_on_thread;
    }

    GraphResult create_filter_graph(GraphBuilder*& builder) override {
        builder = nullptr;
        // The count is the calling thread's own, so initializing on another thread does not help
        // here. This is the only method that asks for it.
        if (initialized_on_thread == 0) return kNotInitialized;
        builder = new GraphBuilder;
        builder->engine = std::make_shared<Engine>(loader_);
        return kOk;
    }
    // The new node belongs to no graph until add_filter puts it into one.
    GraphResult create_ogg_multiplexer(Filter*& multiplexer) override {
        return hand_out(make_ogg_multiplexer(), multiplexer);
    }
    GraphResult create_file_writer(Filter*& writer) override { return hand_out(make_file_writer(), writer); }

    GraphResult query_media_control(GraphBuilder* builder, MediaControl*& control) override {
        return view(builder, control);
    }
    GraphResult query_media_event(GraphBuilder* builder, MediaEvent*& event) override { return view(builder, event); }
    GraphResult query_media_seeking(GraphBuilder* builder, MediaSeeking*& seeking) override {
        return view(builder, seeking);
    }
    GraphResult query_filter_graph(GraphBuilder* builder, FilterGraph*& filters) override {
        return view(builder, filters);
    }
    GraphResult query_file_sink(Filter* writer, FileSink*& sink) override {
        sink = nullptr;
        // Only a file writer has a sink. The sink shares the writer's node, so a name set through
        // it is the writer's own.
        if (writer->node->kind != FilterKind::file_writer) return kNoInterface;
        sink = new FileSink;
        sink->node = writer->node;
        return kOk;
    }

    GraphResult render_file(GraphBuilder* builder, const char16_t* name) override {
        Engine& engine = *builder->engine;
        // The filters must not change under a run, so rendering is refused until it has ended.
        if (engine.run.running()) return kWrongState;
        const std::string path = names_.to_path(name);
        return answer_failures([&] {
            // What does not begin as Ogg goes to render_avi, whose failure message also covers
            // files of neither kind.
            if (formats::ogg::begins_as_ogg(path))
                return render_ogg(engine.filters, path, name, engine.loader, engine.libraries);
            return render_avi(engine.filters, path);
        });
    }

    // Each successful call makes a new handle, so finding the same filter twice gives two handles
    // to one node, each to be released.
    GraphResult find_filter_by_name(FilterGraph* filters, const char16_t* name, Filter*& filter) override {
        filter = nullptr;
        std::shared_ptr<FilterNode> found = filters->engine->filters.find(name);
        if (found == nullptr) return kNotFound;
        return hand_out(std::move(found), filter);
    }
    GraphResult remove_filter(FilterGraph* filters, Filter* filter) override {
        if (filter == nullptr) return kPointer;
        // The caller's handle still holds the node after the graph lets it go.
        return filters->engine->filters.remove(filter->node.get());
    }
    GraphResult add_filter(FilterGraph* filters, Filter* filter) override {
        if (filter == nullptr) return kPointer;
        return filters->engine->filters.add(filter->node);
    }
    GraphResult connect_direct(FilterGraph* filters, Pin* output, Pin* input) override {
        // A null pin is what next_pin gives at the end of an enumeration, so a caller's search
        // that found nothing ends here.
        if (output == nullptr || input == nullptr) return kPointer;
        return filters->engine->filters.connect(*output->pin, *input->pin);
    }

    GraphResult enum_pins(Filter* filter, PinEnumerator*& pins) override {
        pins = new PinEnumerator;
        pins->node = filter->node;
        // Copies the pointers, so pins added to the node later do not show up in this enumeration.
        for (const auto& pin : filter->node->pins) pins->pins.push_back(pin.get());
        return kOk;
    }
    // Null marks the end. Each pin is a new handle that holds the node itself, so it may outlive
    // the enumerator.
    Pin* next_pin(PinEnumerator* pins) override {
        if (pins->next >= pins->pins.size()) return nullptr;
        return new Pin{pins->node, pins->pins[pins->next++]};
    }
    GraphResult query_direction(Pin* pin, PinDirection& direction) override {
        direction = pin->pin->direction;
        return kOk;
    }

    // The writer's safe output always writes a file anew.
    GraphResult set_overwrite_mode(FileSink*) override { return kOk; }

    GraphResult set_file_name(FileSink* sink, const char16_t* name) override {
        // Refused before the node is touched, so a name set earlier stays.
        if (name == nullptr || *name == u'\0') return kInvalidArgument;
        sink->node->file_name = names_.to_path(name);
        return kOk;
    }

    GraphResult get_positions(MediaSeeking* seeking, std::int64_t& current, std::int64_t& stop) override {
        const Engine& engine = *seeking->engine;
        const std::int64_t end = material_end(engine.filters);
        current = engine.start;
        // An unset stop is answered with the material's end as it is now, so the answer can change
        // as the graph's filters do.
        stop = engine.stop < 0 ? end : engine.stop;
        return kOk;
    }
    GraphResult set_positions(MediaSeeking* seeking, std::int64_t start, std::int64_t stop) override {
        // A stop of -1 is refused here, since it lies below any valid start; to run to the end
        // again, pass the material's end.
        if (start < 0 || stop < start) return kInvalidArgument;
        // A bound inside the material that no key frame can begin a part at
        // would leave one part whole and the other empty.
        const std::int64_t end = material_end(seeking->engine->filters);
        // Bounds at 0, at the end or beyond it cut nothing and are not asked about: with an end of
        // 1000, the positions 0 and 400 have only 400 checked.
        for (const std::int64_t bound : {start, stop})
            if (bound > 0 && bound < end && !can_split_at(seeking->engine->filters, bound)) return kInvalidArgument;
        // Stored only once both bounds have passed, so a refused call leaves the earlier positions
        // whole.
        seeking->engine->start = start;
        seeking->engine->stop = stop;
        return kOk;
    }

    GraphResult run(MediaControl* control) override {
        Engine& engine = *control->engine;
        // Running again during a run changes nothing; new positions wait for the next start.
        if (engine.run.running()) return kOk;
        return answer_failures([&] {
            RunInputs inputs;
            // Has to come first: the range below is worked out from the video and Ogg inputs that
            // this puts into `inputs`.
            trace_run_inputs(engine.filters, inputs);
            const std::int64_t end = material_end(engine.filters);
            const PartRange range = range_between(*inputs.video, *inputs.ogg, engine.start,
                                                  engine.stop < 0 ? end : engine.stop, end);
            // The inputs are moved away here, so the range must already be known.
            return engine.run.start(std::move(inputs), range);
        });
    }
    // The event holds its own share of the engine, so waiting works even after the builder is
    // released.
    GraphResult wait_for_completion(MediaEvent* event, std::int32_t timeout_ms, std::int32_t& event_code) override {
        return event->engine->run.wait(timeout_ms, event_code);
    }
    std::int64_t frames_streamed(MediaEvent* event) override { return event->engine->run.frames_streamed(); }
    void abandon_run(MediaControl* control) override { control->engine->run.abandon(); }
    GraphResult stop(MediaControl* control) override {
        // Stopping gives a result, so a GraphFailure raised by it is reported like one from run();
        // abandon_run has none to give.
        return answer_failures([&] { return control->engine->run.stop(); });
    }

    // One overload for each handle type, because the handles have no virtual destructor and must
    // be deleted as the type they were created with. Releasing null does nothing.
    void release(GraphBuilder* builder) override { delete builder; }
    void release(MediaControl* control) override { delete control; }
    void release(MediaEvent* event) override { delete event; }
    void release(MediaSeeking* seeking) override { delete seeking; }
    void release(FilterGraph* filters) override { delete filters; }
    void release(Filter* filter) override { delete filter; }
    void release(FileSink* sink) override { delete sink; }
    void release(PinEnumerator* pins) override { delete pins; }
    void release(Pin* pin) override { delete pin; }

private:
    // Both are references, so they must outlive this object. The loader is also handed to each
    // Engine, which can live on in a handle after this object is gone.
    platform::ModuleLoader& loader_;
    NameText& names_;

    static GraphResult hand_out(std::shared_ptr<FilterNode> node, Filter*& filter) {
        filter = new Filter{std::move(node)};
        return kOk;
    }
};

}  // namespace

std::unique_ptr<MediaGraph> make_engine_media_graph(platform::ModuleLoader& loader, NameText& names) {
    return std::make_unique<EngineMediaGraph>(loader, names);
}

}  // namespace mux::graph
