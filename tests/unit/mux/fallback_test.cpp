// combine_avi_ogg with a second graph behind the first, as the DLL has its
// own engine behind DirectShow: the second graph runs the whole call again
// when, and only when, a step of building the first one failed, and its
// result is the call's; the first graph is given back whole before.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fake_media_graph.h"
#include "mux/combine.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

using namespace mux_testing;
using testing_support::read_file;
using testing_support::write_file;

struct FallbackCase {
    testing_support::TempDir dir;
    std::string avi = dir.file("film.avi");
    std::string ogg = dir.file("sound.ogg");
    std::string out = dir.file("film.ogm");

    FallbackCase() {
        write_file(avi, std::string("avi"));
        write_file(ogg, std::string("ogg"));
    }

    std::string entry(std::string step) const {
        for (const auto& [key, name] :
             {std::pair<std::string, std::string>{"{avi}", avi}, {"{ogg}", ogg}, {"{out}", out}}) {
            const std::size_t at = step.find(key);
            if (at != std::string::npos) step.replace(at, key.size(), name);
        }
        return step;
    }
    std::vector<std::string> outputs() const { return testing_support::names_in(dir.path().string(), ".ogm"); }
};

// The second graph, and how the first one stood when it was asked for:
// by then the first must be released whole and its component model left.
struct Second {
    FakeMediaGraph graph;
    int asked = 0;
    bool first_released = false;
    std::string first_last_call;
    std::vector<std::string> outputs_then;

    explicit Second(FakeSetup setup) : graph(std::move(setup)) {}

    std::function<std::shared_ptr<mux::MediaGraph>()> provider(const FakeMediaGraph& first, const FallbackCase& c) {
        return [this, &first, &c]() -> std::shared_ptr<mux::MediaGraph> {
            ++asked;
            first_released = first.unreleased().empty() && first.misuses().empty();
            first_last_call = first.log().back();
            outputs_then = c.outputs();
            return std::shared_ptr<mux::MediaGraph>(std::shared_ptr<void>(), &graph);
        };
    }
};

bool ran(const FakeMediaGraph& graph) { return !graph.calls("Run").empty(); }

TEST(MuxFallback, AStepOfBuildingTheGraphThatFailsHandsTheWholeCallToTheSecondGraph) {
    const char* const steps[] = {
        "CoInitialize",  // not examined: creating the graph then fails
        "CoCreateInstance FilterGraph",
        "QueryInterface IMediaControl",
        "QueryInterface IMediaEventEx",
        "QueryInterface IMediaSeeking",
        "RenderFile {avi}",
        "QueryInterface IFilterGraph",
        "FindFilterByName DivX Decoder Filter",  // with the second name missing too, the removal fails
        "FindFilterByName Video Renderer",
        "RemoveFilter Video Renderer",
        "FindFilterByName AVI Splitter",
        "CoCreateInstance Ogg multiplexer",
        "AddFilter Ogg Multiplexer",
        "CoCreateInstance FileWriter",
        "AddFilter File Writer",
        "ConnectDirect AVI Splitter 1 -> Ogg Multiplexer 0",
        "ConnectDirect Ogg Multiplexer 1 -> File Writer 0",
        "RenderFile {ogg}",
    };
    for (const char* step : steps) {
        for (const std::int32_t split_ms : {0, 30000}) {
            SCOPED_TRACE(std::string(step) + ", split " + std::to_string(split_ms));
            FallbackCase c;
            FakeSetup setup;
            setup.answers[c.entry(step)] = kFail;
            FakeMediaGraph first(setup);
            Second second({});
            mux::FirstGraphRecord record;
            const GraphResult result = mux::combine_avi_ogg(first, second.provider(first, c), record, c.avi.c_str(),
                                                            c.ogg.c_str(), c.out.c_str(), split_ms);
            EXPECT_EQ(second.asked, 1);
            EXPECT_TRUE(second.first_released);
            // A component model that did not start is not left.
            EXPECT_EQ(second.first_last_call,
                      step == std::string("CoInitialize") ? "CoCreateInstance FilterGraph" : "CoUninitialize");
            EXPECT_EQ(second.outputs_then, std::vector<std::string>{});
            EXPECT_FALSE(ran(first));
            // The second graph's call from its first step to its last.
            EXPECT_EQ(second.graph.log().front(), "MultiByteToWideChar " + c.avi);
            EXPECT_EQ(second.graph.log().back(), "CoUninitialize");
            EXPECT_EQ(second.graph.unreleased(), std::vector<std::string>{});
            if (split_ms == 0) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(c.outputs(), std::vector<std::string>{"film.ogm"});
            } else {
                EXPECT_EQ(result, 1);
                EXPECT_EQ(c.outputs(), (std::vector<std::string>{"film0.ogm", "film1.ogm"}));
            }
        }
    }
}

// What the second graph needs (the DLL's engine: the Ogg modules, found
// loaded) stays held through its whole call, on both ways to it, and goes
// before the call returns.
TEST(MuxFallback, WhatTheSecondGraphComesWithIsHeldUntilItsCallIsDone) {
    for (const bool known_unbuildable : {false, true}) {
        SCOPED_TRACE(known_unbuildable ? "the record knew" : "a step failed");
        FallbackCase c;
        FakeSetup setup;
        setup.answers[c.entry("CoCreateInstance Ogg multiplexer")] = kNotRegistered;
        FakeMediaGraph first(setup);
        FakeMediaGraph second({});
        std::vector<std::string> second_log_at_release;
        bool released = false;
        const auto provider = [&]() -> std::shared_ptr<mux::MediaGraph> {
            std::shared_ptr<void> held(nullptr, [&](void*) {
                released = true;
                second_log_at_release = second.log();
            });
            return std::shared_ptr<mux::MediaGraph>(held, &second);
        };
        mux::FirstGraphRecord record;
        if (known_unbuildable) record.set_unbuildable();
        EXPECT_EQ(mux::combine_avi_ogg(first, provider, record, c.avi.c_str(), c.ogg.c_str(), c.out.c_str(), 0), 0);
        EXPECT_TRUE(released);
        EXPECT_EQ(second_log_at_release, second.log());
        EXPECT_FALSE(second_log_at_release.empty());
        if (!second_log_at_release.empty()) EXPECT_EQ(second_log_at_release.back(), "CoUninitialize");
    }
}

TEST(MuxFallback, TheSecondGraphsFailureIsTheResultAndItHasNoFallbackOfItsOwn) {
    FallbackCase c;
    FakeSetup setup;
    setup.answers[c.entry("RenderFile {avi}")] = kCannotRender;
    FakeMediaGraph first(setup);
    FakeSetup second_setup;
    second_setup.answers[c.entry("RenderFile {ogg}")] = kNotRegistered;
    Second second(second_setup);
    mux::FirstGraphRecord record;
    EXPECT_EQ(mux::combine_avi_ogg(first, second.provider(first, c), record, c.avi.c_str(), c.ogg.c_str(), c.out.c_str(), 0),
              kNotRegistered);
    EXPECT_EQ(second.asked, 1);
    EXPECT_EQ(c.outputs(), std::vector<std::string>{});
}

TEST(MuxFallback, WithoutASecondGraphTheFirstGraphsFailureStands) {
    FallbackCase c;
    FakeSetup setup;
    setup.answers[c.entry("RenderFile {avi}")] = kCannotRender;
    FakeMediaGraph first(setup);
    int asked = 0;
    const auto none = [&asked]() -> std::shared_ptr<mux::MediaGraph> {
        ++asked;
        return nullptr;
    };
    mux::FirstGraphRecord record;
    EXPECT_EQ(mux::combine_avi_ogg(first, none, record, c.avi.c_str(), c.ogg.c_str(), c.out.c_str(), 30000), kCannotRender);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(c.outputs(), std::vector<std::string>{});
}

// Calls that end otherwise than at a step of building the graph: the
// first graph's answer is the call's, and the second is never asked for.
enum class Output { own, an_input, too_long };
struct Kept {
    const char* what;
    const char* failing;  // the call that fails, or "" for none
    GraphResult answer;   // its answer
    std::int32_t split_ms;
    Output output;
    GraphResult result;
};

TEST(MuxFallback, RefusalsAndFailuresOnceTheGraphIsBuiltStayTheFirstGraphs) {
    const Kept cases[] = {
        {"a whole mux", "", 0, 0, Output::own, 0},
        {"a split", "", 0, 30000, Output::own, 1},
        {"the writer's file sink", "QueryInterface IFileSinkFilter", kNoInterface, 0, Output::own, kNoInterface},
        {"the writer's file name", "SetFileName {out}", kAccessDenied, 0, Output::own, kAccessDenied},
        {"stopping after one run", "Stop", kFail, 0, Output::own, kFail},
        {"a graph that does not run", "Run", kFail, 30000, Output::own, kWrongState},
        {"an output that is an input", "", 0, 0, Output::an_input, mux::kInvalidArgument},
        {"a name too long for its wide form", "", 0, 0, Output::too_long, mux::kNameNotConvertible},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        FallbackCase c;
        const std::string out = k.output == Output::an_input   ? c.avi
                                : k.output == Output::too_long ? c.dir.file(std::string(300, 'n') + ".ogm")
                                                               : c.out;
        FakeSetup setup;
        if (*k.failing != '\0') setup.answers[c.entry(k.failing)] = k.answer;
        FakeMediaGraph first(setup);
        Second second({});
        mux::FirstGraphRecord record;
        EXPECT_EQ(mux::combine_avi_ogg(first, second.provider(first, c), record, c.avi.c_str(), c.ogg.c_str(), out.c_str(),
                                       k.split_ms),
                  k.result);
        EXPECT_EQ(second.asked, 0);
        EXPECT_EQ(second.graph.log(), std::vector<std::string>{});
        EXPECT_EQ(read_file(c.avi).size(), 3u);
    }
}

// A process learns once that its first graph cannot be built at all: only
// the missing multiplexer filter, which no file can bring, says so; a
// failure a file may cause (its own rendering) is tried again each call.
TEST(MuxFallback, AFirstGraphWithoutItsMultiplexerIsTriedOncePerProcess) {
    struct Learning {
        const char* what;
        const char* failing;
        GraphResult answer;
        int first_graph_builds;  // over three calls
    };
    const Learning cases[] = {
        {"no multiplexer filter registered", "CoCreateInstance Ogg multiplexer", kNotRegistered, 1},
        {"no decoder for this file", "FindFilterByName DivX Decoder Filter", kFail, 3},
        {"a multiplexer that fails otherwise", "CoCreateInstance Ogg multiplexer", kFail, 3},
    };
    for (const auto& l : cases) {
        SCOPED_TRACE(l.what);
        FallbackCase c;
        FakeSetup setup;
        setup.answers[c.entry(l.failing)] = l.answer;
        FakeMediaGraph first(setup);
        mux::FirstGraphRecord record;
        for (int call = 0; call < 3; ++call) {
            Second second({});
            EXPECT_EQ(mux::combine_avi_ogg(first, second.provider(first, c), record, c.avi.c_str(), c.ogg.c_str(),
                                           c.out.c_str(), 0),
                      0);
            EXPECT_EQ(second.asked, 1);
            EXPECT_EQ(c.outputs(), std::vector<std::string>{"film.ogm"});
            std::filesystem::remove(c.out);
        }
        EXPECT_EQ(static_cast<int>(first.calls("CoCreateInstance FilterGraph").size()), l.first_graph_builds);
        EXPECT_EQ(first.unreleased(), std::vector<std::string>{});
        EXPECT_EQ(first.misuses(), std::vector<std::string>{});
    }
}

// Without a second graph the first one's failure must stay the call's, so
// what was learnt does not keep the first graph from being tried.
TEST(MuxFallback, WhatWasLearntGivesWayWhenThereIsNoSecondGraph) {
    FallbackCase c;
    FakeSetup setup;
    setup.answers[c.entry("CoCreateInstance Ogg multiplexer")] = kNotRegistered;
    FakeMediaGraph first(setup);
    mux::FirstGraphRecord record;
    record.set_unbuildable();
    const auto none = []() -> std::shared_ptr<mux::MediaGraph> { return nullptr; };
    EXPECT_EQ(mux::combine_avi_ogg(first, none, record, c.avi.c_str(), c.ogg.c_str(), c.out.c_str(), 0),
              kNotRegistered);
    EXPECT_EQ(first.calls("CoCreateInstance FilterGraph").size(), 1u);
}

}  // namespace
