// combine_avi_ogg against a fake media graph: the order of the calls, every
// examined step failing, the decoder and pin variants, one run or two, the
// waits, the renames and the outputs that would be inputs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fake_media_graph.h"
#include "mux/combine.h"
#include "mux/part_file.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

using namespace mux_testing;
using testing_support::file_exists;
using testing_support::read_file;
using testing_support::write_file;

constexpr std::int64_t kSecond = 10000000;  // in 100 ns units

std::string text_of(const std::string& path) {
    const auto bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

// The three files of a call in a folder of their own; the inputs hold a few
// bytes that must survive every call.
struct MuxCase {
    // Must stay the first member: the names below are built from it while the object is
    // constructed, and the folder has to outlive them.
    testing_support::TempDir dir;
    std::string avi = dir.file("film.avi");
    std::string ogg = dir.file("sound.ogg");
    std::string out = dir.file("film.ogm");
    // The part names put 0 or 1 between the stem and the extension of OUT, so film.ogm gives
    // film0.ogm and film1.ogm.
    std::string part0 = dir.file("film0.ogm");
    std::string part1 = dir.file("film1.ogm");

    // Only the inputs are created. A test that wants an output to exist beforehand writes it
    // itself, so any other .ogm file found later came from the call.
    MuxCase() {
        write_file(avi, std::string("avi"));
        write_file(ogg, std::string("ogg"));
    }

    // Reads the name fields at the time of the call, so a test may point avi, ogg or out elsewhere
    // first. The default of 0 ms asks for a single run.
    GraphResult combine(FakeMediaGraph& graph, std::int32_t split_ms = 0) const {
        return mux::combine_avi_ogg(graph, avi.c_str(), ogg.c_str(), out.c_str(), split_ms);
    }

    // The log with this folder's path taken out of each entry.
    std::vector<std::string> log(const FakeMediaGraph& graph) const {
        std::vector<std::string> entries = graph.log();
        // The slash belongs to what is cut out, so that an entry such as RenderFile with the full
        // path ends up as RenderFile film.avi and can be compared with fixed text.
        const std::string folder = dir.path().string() + "/";
        for (auto& entry : entries)
            for (std::size_t at; (at = entry.find(folder)) != std::string::npos;) entry.erase(at, folder.size());
        return entries;
    }

    void expect_inputs_intact() const {
        // The contents are compared, not just the presence of the files, since an output written
        // over an input would leave the name in place.
        EXPECT_EQ(text_of(avi), "avi");
        EXPECT_EQ(text_of(ogg), "ogg");
    }

    // OUT and both parts from an earlier call.
    void write_earlier_outputs() const {
        write_file(out, std::string("film"));
        write_file(part0, std::string("old 0"));
        write_file(part1, std::string("old 1"));
    }
    // OUT, first part, second part, in the order they were written above, so that snapshots from
    // different moments compare directly.
    std::vector<std::string> earlier_outputs() const { return {text_of(out), text_of(part0), text_of(part1)}; }

    // Everything in the folder, by name.
    std::vector<std::string> listing() const { return testing_support::names_in(dir.path().string()); }

    // The outputs there are, by their names in the folder.
    std::vector<std::string> outputs() const { return testing_support::names_in(dir.path().string(), ".ogm"); }
};

// Every handle given back once, nothing used that was not handed out, and
// the component model left as it was found: a start that succeeded is
// balanced at the very end, one that failed is not.
void expect_tidy(const FakeMediaGraph& graph, bool start_succeeds = true) {
    EXPECT_EQ(graph.unreleased(), std::vector<std::string>{});
    EXPECT_EQ(graph.misuses(), std::vector<std::string>{});
    const auto& log = graph.log();
    // A call refused before the component model is started logs no CoInitialize, and then no
    // CoUninitialize may appear either.
    const bool started = std::find(log.begin(), log.end(), "CoInitialize") != log.end();
    EXPECT_EQ(std::count(log.begin(), log.end(), "CoUninitialize"), started && start_succeeds ? 1 : 0);
    if (started && start_succeeds) {
        EXPECT_EQ(log.back(), "CoUninitialize");
    }
}

// Compares whole entries, so a filter name that is only the beginning of another, or lacks its
// final blank, does not count.
long count(const std::vector<std::string>& log, const std::string& entry) {
    return std::count(log.begin(), log.end(), entry);
}

TEST(MuxCombine, BuildsRunsAndReleasesInTheGraphsOrder) {
    MuxCase m;
    FakeMediaGraph graph({});
    EXPECT_EQ(m.combine(graph), 0);
    // The names are converted before CoInitialize, so a bad one needs no clean-up. The splitter's
    // pins are walked only up to the first output, with the input released at once, and the
    // writer's up to the first input. The multiplexer is asked until Next has no more, which takes
    // three calls for two pins, because its last pin of each direction is wanted. Releases come
    // after Stop: pins, pin lists, file sink, filters, then the graph's interfaces.
    const std::vector<std::string> expected{
        "MultiByteToWideChar film.avi",
        "MultiByteToWideChar sound.ogg",
        "MultiByteToWideChar film.ogm",
        "CoInitialize",
        "CoCreateInstance FilterGraph",
        "QueryInterface IMediaControl",
        "QueryInterface IMediaEventEx",
        "QueryInterface IMediaSeeking",
        "RenderFile film.avi",
        "QueryInterface IFilterGraph",
        "FindFilterByName DivX Decoder Filter",
        "RemoveFilter DivX Decoder Filter",
        "FindFilterByName Video Renderer",
        "RemoveFilter Video Renderer",
        "FindFilterByName DirectVobSub (auto-loading version)",
        "FindFilterByName AVI Splitter",
        "EnumPins AVI Splitter",
        "Next AVI Splitter",
        "QueryDirection AVI Splitter 0",
        "Release pin AVI Splitter 0",
        "Next AVI Splitter",
        "QueryDirection AVI Splitter 1",
        "CoCreateInstance Ogg multiplexer",
        "AddFilter Ogg Multiplexer",
        "EnumPins Ogg Multiplexer",
        "Next Ogg Multiplexer",
        "QueryDirection Ogg Multiplexer 0",
        "Next Ogg Multiplexer",
        "QueryDirection Ogg Multiplexer 1",
        "Next Ogg Multiplexer",
        "CoCreateInstance FileWriter",
        "AddFilter File Writer",
        "EnumPins File Writer",
        "Next File Writer",
        "QueryDirection File Writer 0",
        "ConnectDirect AVI Splitter 1 -> Ogg Multiplexer 0",
        "ConnectDirect Ogg Multiplexer 1 -> File Writer 0",
        "RenderFile sound.ogg",
        "QueryInterface IFileSinkFilter",
        "SetMode AM_FILE_OVERWRITE",
        "SetFileName film.ogm",
        "GetPositions",
        "Run",
        "WaitForCompletion",
        "Stop",
        "Release pin AVI Splitter 1",
        "Release pin Ogg Multiplexer 0",
        "Release pin Ogg Multiplexer 1",
        "Release pin File Writer 0",
        "Release pins of AVI Splitter",
        "Release pins of Ogg Multiplexer",
        "Release pins of File Writer",
        "Release file sink",
        "Release filter File Writer",
        "Release filter Ogg Multiplexer",
        "Release filter AVI Splitter",
        "Release filter Video Renderer",
        "Release filter DivX Decoder Filter",
        "Release graph builder",
        "Release media control",
        "Release media event",
        "Release filter graph",
        "Release media seeking",
        "CoUninitialize",
    };
    EXPECT_EQ(m.log(graph), expected);
    // One wait of 30 minutes, 1800000 ms, was enough, as the fake completes at once when no waits
    // are set up.
    EXPECT_EQ(graph.timeouts(), std::vector<std::int32_t>{1800000});
    EXPECT_EQ(m.outputs(), std::vector<std::string>{"film.ogm"});
    m.expect_inputs_intact();
    expect_tidy(graph);
}

// One call into the graph, named by its log entry, and the failure it is made to give.
struct ExaminedStep {
    const char* entry;  // "{avi}" etc. stand for the file's name
    GraphResult failure;
};

// The folder differs for each MuxCase, so a full path cannot stand in the table. An entry holds at
// most one placeholder, which is why one replacement per key is enough.
std::string with_names(std::string entry, const MuxCase& m) {
    for (const auto& [key, name] : {std::pair<std::string, std::string>{"{avi}", m.avi}, {"{ogg}", m.ogg},
                                    {"{out}", m.out}}) {
        const std::size_t at = entry.find(key);
        if (at != std::string::npos) entry.replace(at, key.size(), name);
    }
    return entry;
}

TEST(MuxCombine, AnExaminedStepThatFailsEndsTheCallWithItsResult) {
    // In the order in which the call reaches them. The lookup of the first decoder is not among
    // them, because its failure only leads to the second name.
    const ExaminedStep steps[] = {
        {"CoCreateInstance FilterGraph", kNotRegistered},
        {"QueryInterface IMediaControl", kNoInterface},
        {"QueryInterface IMediaEventEx", kNoInterface},
        {"QueryInterface IMediaSeeking", kNoInterface},
        {"RenderFile {avi}", kCannotRender},
        {"QueryInterface IFilterGraph", kNoInterface},
        {"RemoveFilter DivX Decoder Filter", kFail},
        {"FindFilterByName Video Renderer", kNotFound},
        {"RemoveFilter Video Renderer", kFail},
        {"FindFilterByName AVI Splitter", kNotFound},
        {"CoCreateInstance Ogg multiplexer", kNotRegistered},
        {"AddFilter Ogg Multiplexer", kFail},
        {"CoCreateInstance FileWriter", kNotRegistered},
        {"AddFilter File Writer", kFail},
        {"ConnectDirect AVI Splitter 1 -> Ogg Multiplexer 0", kTypeNotAccepted},
        {"ConnectDirect Ogg Multiplexer 1 -> File Writer 0", kTypeNotAccepted},
        {"RenderFile {ogg}", kCannotRender},
        {"QueryInterface IFileSinkFilter", kNoInterface},
        {"SetFileName {out}", kAccessDenied},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.entry);
        MuxCase m;
        FakeSetup setup;
        const std::string entry = with_names(step.entry, m);
        // Answers are keyed by the full log entry, so exactly this call fails and those before it
        // succeed.
        setup.answers[entry] = step.failure;
        FakeMediaGraph graph(setup);
        // The split time lies inside the material, so the call would go on to two runs if the
        // failure were overlooked.
        EXPECT_EQ(m.combine(graph, 30000), step.failure);
        // Nothing but releases after the failing step.
        const auto& log = graph.log();
        const auto failing = std::find(log.begin(), log.end(), entry);
        // Guards the loop below: if the step was never reached, failing is the end of the log and
        // adding one to it would be invalid.
        ASSERT_NE(failing, log.end());
        for (auto later = failing + 1; later != log.end(); ++later)
            EXPECT_TRUE(later->rfind("Release ", 0) == 0 || *later == "CoUninitialize") << *later;
        EXPECT_EQ(m.outputs(), std::vector<std::string>{});
        m.expect_inputs_intact();
        expect_tidy(graph);
    }
}

// A step whose own failure is passed over. What the call then returns depends on whether a later
// step can still do its work.
struct UnexaminedStep {
    const char* entry;
    GraphResult failure;
    GraphResult result;  // what the call gives all the same
    std::vector<std::string> connections;
};

TEST(MuxCombine, AStepThatIsNotExaminedDoesNotEndTheCall) {
    const std::string video = "ConnectDirect AVI Splitter 1 -> Ogg Multiplexer 0";
    const std::string writer = "ConnectDirect Ogg Multiplexer 1 -> File Writer 0";
    // A result of 1 is a completed split. Where a needed pin is lost, the call ends with kPointer
    // from the connection that was given null, not with the kFail of the step itself, and
    // connections shows how far it got.
    const UnexaminedStep steps[] = {
        {"RemoveFilter DirectVobSub (auto-loading version)", kFail, 1, {video, writer}},
        {"SetMode AM_FILE_OVERWRITE", kNoInterface, 1, {video, writer}},
        // A pin whose direction cannot be told is passed over.
        {"QueryDirection AVI Splitter 1", kFail, 1, {"ConnectDirect AVI Splitter 2 -> Ogg Multiplexer 0", writer}},
        {"QueryDirection File Writer 0", kFail, kPointer, {video, "ConnectDirect Ogg Multiplexer 1 -> null"}},
        // Pins that cannot be listed are missing: the connection fails.
        {"EnumPins AVI Splitter", kFail, kPointer, {"ConnectDirect null -> Ogg Multiplexer 0"}},
        {"EnumPins Ogg Multiplexer", kFail, kPointer, {"ConnectDirect AVI Splitter 1 -> null"}},
        {"EnumPins File Writer", kFail, kPointer, {video, "ConnectDirect Ogg Multiplexer 1 -> null"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.entry);
        MuxCase m;
        FakeSetup setup;
        // Without the subtitle filter in the graph its RemoveFilter would not be reached, and the
        // first row would test nothing.
        setup.avi_filters.push_back(u"DirectVobSub (auto-loading version)");
        setup.answers[step.entry] = step.failure;
        FakeMediaGraph graph(setup);
        EXPECT_EQ(m.combine(graph, 30000), step.result);
        EXPECT_EQ(graph.calls("ConnectDirect"), step.connections);
        expect_tidy(graph);
    }
}

TEST(MuxCombine, ComponentModelStartIsNotExamined) {
    {
        // Already initialised on this thread: balanced all the same.
        MuxCase m;
        FakeSetup setup;
        setup.answers["CoInitialize"] = kFalse;
        FakeMediaGraph graph(setup);
        EXPECT_EQ(m.combine(graph), 0);
        expect_tidy(graph);
    }
    {
        // Not usable: the graph cannot be created, and nothing is balanced.
        MuxCase m;
        FakeSetup setup;
        setup.answers["CoInitialize"] = kFail;
        FakeMediaGraph graph(setup);
        // The result is that of the first creation that needed the component model, not the kFail
        // of the start.
        EXPECT_EQ(m.combine(graph), kNotInitialized);
        expect_tidy(graph, false);
    }
}

// The filters that rendering the AVI leaves in the graph, and what the call makes of them.
struct PlaybackGraph {
    const char* what;
    std::vector<std::u16string> avi_filters;
    GraphResult result;
    const char* removed;  // the RemoveFilter entry expected for the decoder
};

TEST(MuxCombine, TakesOutEitherDivxDecoderTheDisplayAndSubtitles) {
    // Names must match exactly, and the second decoder's ends in a blank. When neither is found,
    // RemoveFilter is still called with null, and its kPointer ends the call. A missing display or
    // splitter ends it with kNotFound, but only after the decoder has been removed, so these rows
    // expect that entry too.
    const PlaybackGraph graphs[] = {
        {"first decoder", {u"AVI Splitter", u"DivX Decoder Filter", u"Video Renderer"}, 0,
         "RemoveFilter DivX Decoder Filter"},
        {"second decoder", {u"AVI Splitter", u"DivX MPEG-4 DVD Video Decompressor ", u"Video Renderer"}, 0,
         "RemoveFilter DivX MPEG-4 DVD Video Decompressor "},
        {"both: the first wins",
         {u"AVI Splitter", u"DivX Decoder Filter", u"Video Renderer", u"DivX MPEG-4 DVD Video Decompressor "}, 0,
         "RemoveFilter DivX Decoder Filter"},
        {"subtitles", {u"AVI Splitter", u"DivX Decoder Filter", u"Video Renderer", u"DirectVobSub (auto-loading version)"},
         0, "RemoveFilter DivX Decoder Filter"},
        {"another decoder", {u"AVI Splitter", u"AVI Decompressor", u"Video Renderer"}, kPointer, "RemoveFilter null"},
        {"second name without its blank", {u"AVI Splitter", u"DivX MPEG-4 DVD Video Decompressor", u"Video Renderer"},
         kPointer, "RemoveFilter null"},
        {"no display", {u"AVI Splitter", u"DivX Decoder Filter"}, kNotFound, "RemoveFilter DivX Decoder Filter"},
        {"no splitter", {u"AVI Source", u"DivX Decoder Filter", u"Video Renderer"}, kNotFound,
         "RemoveFilter DivX Decoder Filter"},
    };
    for (const auto& g : graphs) {
        SCOPED_TRACE(g.what);
        MuxCase m;
        FakeSetup setup;
        setup.avi_filters = g.avi_filters;
        FakeMediaGraph graph(setup);
        EXPECT_EQ(m.combine(graph), g.result);
        // With both decoders present the first is removed once, and the second stays in the graph.
        EXPECT_EQ(count(graph.log(), g.removed), 1);
        const bool subtitles = std::find(g.avi_filters.begin(), g.avi_filters.end(),
                                         u"DirectVobSub (auto-loading version)") != g.avi_filters.end();
        // Subtitles are optional: the filter is removed when it is there, and its absence neither
        // logs a removal nor ends the call.
        EXPECT_EQ(count(graph.log(), "RemoveFilter DirectVobSub (auto-loading version)"), subtitles ? 1 : 0);
        EXPECT_EQ(m.outputs(), g.result == 0 ? std::vector<std::string>{"film.ogm"} : std::vector<std::string>{});
        expect_tidy(graph);
    }
}

// The directions of each filter's pins by index, with the connections that should be tried, in
// order, up to the first that fails.
struct PinLayout {
    const char* what;
    std::vector<PinDirection> splitter, multiplexer, writer;
    GraphResult result;
    std::vector<std::string> connections;
};

TEST(MuxCombine, ConnectsTheVideoPinAndTheMultiplexersLastPinsOfEachDirection) {
    using D = PinDirection;
    const std::vector<D> in{D::input}, in_out{D::input, D::output}, splitter{D::input, D::output, D::output};
    std::vector<D> many{D::output};
    // The output at index 0 is followed by eleven inputs, twelve pins in all, two more than the
    // ten that are looked at.
    many.resize(12, D::input);
    // With two inputs and then two outputs the last of each are pins 1 and 3. A multiplexer whose
    // only pin has the wrong direction still gets that pin offered, and the graph answers
    // kNoDirection. One without pins gives null and kPointer. Of the twelve pins only 0 to 9 are
    // seen, so 9 is the last input and 0 the output.
    const PinLayout layouts[] = {
        {"several of each", splitter, {D::input, D::input, D::output, D::output}, in, 0,
         {"ConnectDirect AVI Splitter 1 -> Ogg Multiplexer 1", "ConnectDirect Ogg Multiplexer 3 -> File Writer 0"}},
        {"splitter without output", in, in_out, in, kPointer, {"ConnectDirect null -> Ogg Multiplexer 0"}},
        {"multiplexer without input", splitter, {D::output}, in, kNoDirection,
         {"ConnectDirect AVI Splitter 1 -> Ogg Multiplexer 0"}},
        {"multiplexer without pins", splitter, {}, in, kPointer, {"ConnectDirect AVI Splitter 1 -> null"}},
        {"multiplexer without output", splitter, {D::input}, in, kNoDirection,
         {"ConnectDirect AVI Splitter 1 -> Ogg Multiplexer 0", "ConnectDirect Ogg Multiplexer 0 -> File Writer 0"}},
        {"writer without input", splitter, in_out, {D::output}, kPointer,
         {"ConnectDirect AVI Splitter 1 -> Ogg Multiplexer 0", "ConnectDirect Ogg Multiplexer 1 -> null"}},
        {"more pins than the table holds", splitter, many, in, 0,
         {"ConnectDirect AVI Splitter 1 -> Ogg Multiplexer 9", "ConnectDirect Ogg Multiplexer 0 -> File Writer 0"}},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.what);
        MuxCase m;
        FakeSetup setup;
        setup.splitter_pins = layout.splitter;
        setup.multiplexer_pins = layout.multiplexer;
        setup.writer_pins = layout.writer;
        FakeMediaGraph graph(setup);
        EXPECT_EQ(m.combine(graph), layout.result);
        EXPECT_EQ(graph.calls("ConnectDirect"), layout.connections);
        // An upper bound only, since layouts with few pins end the walk earlier. The twelve-pin
        // one would exceed it if the table's size were not respected.
        EXPECT_LE(graph.calls("Next Ogg Multiplexer").size(), 10u);
        expect_tidy(graph);
    }
}

// An AVI whose first stream is its audio: that output stays connected to
// its renderer, and the next output, the video freed by the decoder's
// removal, is the one connected. With no other output the refusal stands.
TEST(MuxCombine, TakesTheNextOutputWhenTheSplittersFirstIsConnectedElsewhere) {
    using D = PinDirection;
    struct Case {
        const char* what;
        std::vector<D> splitter;
        GraphResult result;
        std::vector<std::string> connections;
    };
    // Only kAlreadyConnected moves on to the next output; another refusal, such as
    // kTypeNotAccepted, ends the call at once. The multiplexer's pin 0 is offered again for the
    // second try. The third output of the first row is left alone, as the second was accepted.
    const Case cases[] = {
        {"audio, then video", {D::input, D::output, D::output, D::output}, 0,
         {"ConnectDirect AVI Splitter 1 -> Ogg Multiplexer 0", "ConnectDirect AVI Splitter 2 -> Ogg Multiplexer 0",
          "ConnectDirect Ogg Multiplexer 1 -> File Writer 0"}},
        {"audio only", {D::input, D::output}, mux::kAlreadyConnected,
         {"ConnectDirect AVI Splitter 1 -> Ogg Multiplexer 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MuxCase m;
        FakeSetup setup;
        setup.splitter_pins = c.splitter;
        // Counts the outputs from zero: the splitter's pin 0 is an input, so output 1 is pin 2,
        // and pin 1 is the one still connected to its renderer.
        setup.video_output = 1;
        FakeMediaGraph graph(setup);
        EXPECT_EQ(m.combine(graph), c.result);
        EXPECT_EQ(graph.calls("ConnectDirect"), c.connections);
        EXPECT_EQ(m.outputs(), c.result == 0 ? std::vector<std::string>{"film.ogm"} : std::vector<std::string>{});
        expect_tidy(graph);
    }
}

struct SplitCase {
    const char* what;
    // The positions are in 100 ns units while the split time is in milliseconds, so one
    // millisecond is 10000 units.
    std::int64_t current, stop;
    std::int32_t split_ms;
    bool positions_reported;
    bool two_runs;
};

TEST(MuxCombine, SplitsOnlyStrictlyInsideTheMaterial) {
    const std::int64_t minute = 60 * kSecond;
    // A split needs current < split < stop. At 60000 ms the split is 600000000: a stop of the same
    // value gives one run, a stop one unit later gives two. On the other side, a current position
    // of 599999999 allows the split and 600000000 does not.
    const SplitCase cases[] = {
        {"inside", 0, minute, 30000, true, true},
        {"at zero", 0, minute, 0, true, false},
        {"negative", 0, minute, -1, true, false},
        {"at the end", 0, minute, 60000, true, false},
        {"beyond the end", 0, minute, 60001, true, false},
        {"just before the end", 0, minute + 1, 60000, true, true},
        {"just after the current position", minute - 1, 2 * minute, 60000, true, true},
        {"at the current position", minute, 2 * minute, 60000, true, false},
        {"no positions reported", 0, minute, 30000, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MuxCase m;
        FakeSetup setup;
        setup.current = c.current;
        setup.stop = c.stop;
        // Failing to report positions is no error; it only means that nothing can be split, so the
        // call writes OUT in a single run.
        if (!c.positions_reported) setup.answers["GetPositions"] = kNotImplemented;
        FakeMediaGraph graph(setup);
        const GraphResult result = m.combine(graph, c.split_ms);
        const std::string split = std::to_string(mux::split_position(c.split_ms));
        if (c.two_runs) {
            // The result tells the two outcomes apart: 1 for two parts, 0 for one whole file.
            EXPECT_EQ(result, 1);
            // The first part begins at 0 even when the current position is later, as in the row
            // that starts one unit before the split. The second begins exactly where the first
            // ends, so nothing is lost or doubled between them.
            EXPECT_EQ(graph.calls("SetPositions"),
                      (std::vector<std::string>{"SetPositions 0 " + split,
                                                "SetPositions " + split + " " + std::to_string(c.stop)}));
            EXPECT_EQ(m.outputs(), (std::vector<std::string>{"film0.ogm", "film1.ogm"}));
            // The fake writes the number of the run into the file, which shows that each part came
            // from its own run and that they were not swapped.
            EXPECT_EQ(text_of(m.part0), "run 1\n");
            EXPECT_EQ(text_of(m.part1), "run 2\n");
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(graph.calls("SetPositions"), std::vector<std::string>{});
            EXPECT_EQ(m.outputs(), std::vector<std::string>{"film.ogm"});
        }
        EXPECT_EQ(graph.calls("Run").size(), c.two_runs ? 2u : 1u);
        EXPECT_EQ(graph.calls("Stop").size(), c.two_runs ? 2u : 1u);
        expect_tidy(graph);
    }
}

TEST(MuxCombine, SplitPositionIsExactForEvery32BitTime) {
    // The largest time times 10000 is 21474836470000, far beyond 32 bits, so the product has to be
    // formed in 64 bits.
    EXPECT_EQ(mux::split_position(2147483647), 21474836470000LL);
    EXPECT_EQ(mux::split_position(-2147483647 - 1), -21474836480000LL);
    EXPECT_EQ(mux::split_position(1), 10000);
    MuxCase m;
    FakeSetup setup;
    // One unit past the split position, the smallest stop that still leaves the largest time
    // strictly inside the material.
    setup.stop = 21474836470001LL;
    FakeMediaGraph graph(setup);
    EXPECT_EQ(m.combine(graph, 2147483647), 1);
    EXPECT_EQ(graph.calls("SetPositions")[0], "SetPositions 0 21474836470000");
}

TEST(MuxCombine, ResultOfOneRunIsWhatStoppingGave) {
    MuxCase m;
    FakeSetup setup;
    // S_FALSE is a success code, and a single run hands it on unchanged instead of turning it into
    // 0.
    setup.answers["Stop"] = kFalse;
    FakeMediaGraph graph(setup);
    EXPECT_EQ(m.combine(graph), kFalse);
}

TEST(MuxCombine, TimeOutsOnlyStartTheNextWait) {
    MuxCase m;
    FakeSetup setup;
    // The third answer is a wait that succeeds with event code 0, which is no completion and so
    // leads to another wait as well. The fourth wait finds the list used up and completes, hence
    // four time-outs below.
    setup.waits = {kTimedOut, kTimedOut, {0, 0}};
    FakeMediaGraph graph(setup);
    EXPECT_EQ(m.combine(graph), 0);
    EXPECT_EQ(graph.timeouts(), (std::vector<std::int32_t>{1800000, 1800000, 1800000, 1800000}));
    EXPECT_EQ(m.outputs(), std::vector<std::string>{"film.ogm"});
    expect_tidy(graph);
}

// How a wait ends without completion, as a result and an event code, and what the call makes of
// it.
struct WaitEnd {
    const char* what;
    WaitAnswer answer;
    GraphResult result;
};

TEST(MuxCombine, AGraphThatGivesUpEndsTheWaitAndLeavesNoOutput) {
    // The three abort events all give kAbort, whatever their code. A wait that itself fails gives
    // its own result.
    const WaitEnd ends[] = {
        {"error abort", {0, mux::kEventErrorAbort}, mux::kAbort},
        {"error abort with a text", {0, mux::kEventErrorAbortEx}, mux::kAbort},
        {"user abort", {0, mux::kEventUserAbort}, mux::kAbort},
        {"the wait fails", {kUnexpected, 0}, kUnexpected},
    };
    for (const auto& end : ends) {
        for (const int failing_run : {1, 2}) {
            for (const std::int32_t split_ms : {0, 30000}) {
                // Without a split there is no second run that could fail.
                if (split_ms == 0 && failing_run == 2) continue;
                SCOPED_TRACE(std::string(end.what) + ", run " + std::to_string(failing_run) + ", split " +
                             std::to_string(split_ms));
                MuxCase m;
                FakeSetup setup;
                // Waits are used up in order across runs, so this one lets the first run complete.
                // The time-out that follows shows that the failure is still noticed in a later
                // wait.
                if (failing_run == 2) setup.waits.push_back(kCompleted);
                setup.waits.push_back(kTimedOut);
                setup.waits.push_back(end.answer);
                FakeMediaGraph graph(setup);
                EXPECT_EQ(m.combine(graph, split_ms), end.result);
                // Stopped after the failing run, and no further run.
                EXPECT_EQ(graph.calls("Run").size(), static_cast<std::size_t>(failing_run));
                EXPECT_EQ(graph.calls("Stop").size(), static_cast<std::size_t>(failing_run));
                // The file begun by the failing run is removed, and with a split the finished
                // first part goes too.
                EXPECT_EQ(m.outputs(), std::vector<std::string>{});
                m.expect_inputs_intact();
                expect_tidy(graph);
            }
        }
    }
}

TEST(MuxCombine, AGraphThatDoesNotStartEndsTheWaitAndKeepsAFileThatWasThere) {
    MuxCase m;
    write_file(m.out, std::string("an older film"));
    FakeSetup setup;
    setup.answers["Run"] = kFail;
    FakeMediaGraph graph(setup);
    // The kFail from Run is not what comes back: the call still waits, ends with kWrongState, and
    // stops the graph once all the same.
    EXPECT_EQ(m.combine(graph), kWrongState);
    EXPECT_EQ(graph.calls("Stop").size(), 1u);
    // The writer never opened it.
    EXPECT_EQ(text_of(m.out), "an older film");
    expect_tidy(graph);
}

TEST(MuxCombine, PartsReplaceFilesOfTheirNamesAndOutStaysAsItWas) {
    MuxCase m;
    m.write_earlier_outputs();
    const std::vector<std::string> earlier = m.earlier_outputs();
    FakeSetup setup;
    // What the folder holds while each run writes: the old files all, so
    // that a split cut short anywhere leaves them as a matching pair.
    std::vector<std::vector<std::string>> during;
    // Called at each run. It reads the folder rather than the graph, so it sees a part replaced
    // too early even if the end result is right.
    setup.on_run = [&](int) { during.push_back(m.earlier_outputs()); };
    FakeMediaGraph graph(setup);
    EXPECT_EQ(m.combine(graph, 30000), 1);
    EXPECT_EQ(text_of(m.out), "film");
    EXPECT_EQ(text_of(m.part0), "run 1\n");
    EXPECT_EQ(text_of(m.part1), "run 2\n");
    // Both snapshots equal the starting state, so neither part took its final name before the
    // second run had begun.
    EXPECT_EQ(during, (std::vector<std::vector<std::string>>{earlier, earlier}));
    // Each run wrote a file of the call's own beside its part, none left.
    const auto names = graph.calls("SetFileName");
    // OUT is named while the graph is built, before it is known whether there will be a split;
    // then one name is set for each part.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "SetFileName " + m.out);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // What follows the dot is left open.
    EXPECT_EQ(names[1].rfind("SetFileName " + m.part0 + ".", 0), 0u) << names[1];
    EXPECT_EQ(names[2].rfind("SetFileName " + m.part1 + ".", 0), 0u) << names[2];
    EXPECT_EQ(m.listing(), (std::vector<std::string>{"film.avi", "film.ogm", "film0.ogm", "film1.ogm", "sound.ogg"}));
    expect_tidy(graph);
}

// arrange is a plain function pointer, which lambdas without captures convert to. runs is the
// number of runs started before the call gives up.
struct FailedSplit {
    const char* what;
    void (*arrange)(FakeSetup& setup);
    GraphResult result;
    std::size_t runs;
};

TEST(MuxCombine, AFailedSplitLeavesOutAndBothPartsAsTheyWere) {
    // failing_file_name counts the SetFileName calls: 1 is OUT, 2 and 3 are the parts, so a
    // refused second part comes after one run. The second positions run from 30000 ms, 300000000
    // units, to the end at 600000000. In the last row both runs have completed, and a failed Stop
    // alone is still enough to leave the old parts.
    const FailedSplit cases[] = {
        {"the first run aborts", [](FakeSetup& s) { s.waits = {{0, mux::kEventErrorAbort}}; }, mux::kAbort, 1},
        {"the second run aborts", [](FakeSetup& s) { s.waits = {kCompleted, {0, mux::kEventErrorAbort}}; },
         mux::kAbort, 2},
        {"the first part's name is refused",
         [](FakeSetup& s) { s.failing_file_name = 2; }, kAccessDenied, 0},
        {"the second part's name is refused",
         [](FakeSetup& s) { s.failing_file_name = 3; }, kAccessDenied, 1},
        {"the second positions are refused", [](FakeSetup& s) { s.answers["SetPositions 300000000 600000000"] = kFail; },
         kFail, 1},
        {"the second run cannot stop", [](FakeSetup& s) { s.stop_answers = {0, kFail}; }, kFail, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MuxCase m;
        m.write_earlier_outputs();
        // Both are taken before the call. The contents show that the old files were not touched,
        // the listing that no further name was added.
        const std::vector<std::string> earlier = m.earlier_outputs(), listing = m.listing();
        FakeSetup setup;
        c.arrange(setup);
        FakeMediaGraph graph(setup);
        EXPECT_EQ(m.combine(graph, 30000), c.result);
        EXPECT_EQ(graph.calls("Run").size(), c.runs);
        EXPECT_EQ(m.earlier_outputs(), earlier);
        EXPECT_EQ(m.listing(), listing);  // no file of the call's own left
        expect_tidy(graph);
    }
}

TEST(MuxCombine, AGraphThatCannotPlaceTheSplitWritesOutWhole) {
    MuxCase m;
    write_file(m.part0, std::string("old 0"));
    FakeSetup setup;
    // Refusing the first positions is not an error, unlike refusing the second: nothing has been
    // written yet, so the call can still fall back to one run.
    setup.answers["SetPositions 0 300000000"] = kFail;
    FakeMediaGraph graph(setup);
    EXPECT_EQ(m.combine(graph, 30000), 0);
    EXPECT_EQ(graph.calls("Run").size(), 1u);
    // Only the naming of OUT: the positions are tried before a name for the first part is set.
    EXPECT_EQ(graph.calls("SetFileName").size(), 1u);
    EXPECT_EQ(text_of(m.out), "run 1\n");
    EXPECT_EQ(text_of(m.part0), "old 0");
    EXPECT_EQ(m.outputs(), (std::vector<std::string>{"film.ogm", "film0.ogm"}));
    expect_tidy(graph);
}

TEST(MuxCombine, ASplitsRunsAreJudgedByTheirEndAndAFailedStopOnly) {
    // Stopping with S_FALSE is a success: the split is still the result.
    MuxCase m;
    FakeSetup setup;
    // One answer for each run's Stop. A single run would return this kFalse, but a split returns 1
    // unless stopping really fails.
    setup.stop_answers = {kFalse, kFalse};
    FakeMediaGraph graph(setup);
    EXPECT_EQ(m.combine(graph, 30000), 1);
    EXPECT_EQ(m.outputs(), (std::vector<std::string>{"film0.ogm", "film1.ogm"}));
    // Positions are asked once, after building: the second part ends where
    // the material did then, not where the first part's positions end.
    EXPECT_EQ(graph.calls("GetPositions").size(), 1u);
    EXPECT_EQ(graph.calls("SetPositions"),
              (std::vector<std::string>{"SetPositions 0 300000000", "SetPositions 300000000 600000000"}));
    expect_tidy(graph);
}

struct RefusedSplit {
    const char* what;
    // Puts something in the way; returns the folder's listing it must keep.
    void (*arrange)(const MuxCase& m);
    GraphResult result;
};

// A function of its own because ASSERT_EQ returns from the function it stands in, which must be
// void. A failure here ends only this helper, though the test is still marked as failed.
void make_fifo(const std::string& name) { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0) << name; }

TEST(MuxCombine, ASplitRefusesNamesThatAreNoRegularFilesBeforeWriting) {
    // OUT is checked although a split writes only the parts. Read and execute permission let the
    // folder be listed and entered but allow no new file, so the last row gets kPartNotWritten, a
    // different result from a name that is taken by something else.
    const RefusedSplit cases[] = {
        {"OUT is a pipe", [](const MuxCase& m) { make_fifo(m.out); }, mux::kOutputNotAFile},
        {"the first part is a pipe", [](const MuxCase& m) { make_fifo(m.part0); }, mux::kOutputNotAFile},
        {"the second part is a pipe", [](const MuxCase& m) { make_fifo(m.part1); }, mux::kOutputNotAFile},
        {"the first part is a folder",
         [](const MuxCase& m) {
             std::filesystem::create_directory(m.part0);
             write_file(m.part0 + "/keep", std::string("kept"));
         },
         mux::kOutputNotAFile},
        {"the second part is a folder", [](const MuxCase& m) { std::filesystem::create_directory(m.part1); },
         mux::kOutputNotAFile},
        {"the folder cannot be written",
         [](const MuxCase& m) { std::filesystem::permissions(m.dir.path(), std::filesystem::perms::owner_read |
                                                                              std::filesystem::perms::owner_exec); },
         mux::kPartNotWritten},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MuxCase m;
        c.arrange(m);
        // The permission bits do not bind root, so the process asks whether it can still write. If
        // so the row cannot be tested and is passed over, with the permissions put back first.
        if (std::string(c.what) == "the folder cannot be written" && access(m.dir.path().c_str(), W_OK) == 0) {
            std::filesystem::permissions(m.dir.path(), std::filesystem::perms::owner_all);
            continue;  // root writes any folder
        }
        // Taken after arrange, so the pipe or folder in the way is part of what must remain.
        const auto before = m.listing();
        FakeMediaGraph graph({});
        EXPECT_EQ(m.combine(graph, 30000), c.result);
        EXPECT_EQ(graph.calls("Run"), std::vector<std::string>{});
        EXPECT_EQ(graph.calls("SetPositions"), std::vector<std::string>{});
        EXPECT_EQ(m.listing(), before);
        // The folder must be writable again before m goes out of scope, or its files could not be
        // deleted with it.
        std::filesystem::permissions(m.dir.path(), std::filesystem::perms::owner_all);
        expect_tidy(graph);
    }
}

struct InputAsOutput {
    const char* what;
    std::int32_t split_ms;
    // Makes the output (or a part) lead to an input; returns the output name.
    std::string (*arrange)(MuxCase& m);
};

TEST(MuxCombine, RefusesAnOutputOrPartThatIsAnInput) {
    // What counts is the file reached, not the spelling: a path through the parent folder, a
    // symbolic link and a hard link all lead to an input. The last two rows leave OUT harmless and
    // place the input under a part's name, which matters only with a split.
    const InputAsOutput cases[] = {
        {"the AVI's own name", 0, [](MuxCase& m) { return m.avi; }},
        {"the Ogg file by another spelling", 0,
         [](MuxCase& m) { return m.dir.file(".") + "/../" + m.dir.path().filename().string() + "/sound.ogg"; }},
        {"a symbolic link to the AVI", 0,
         [](MuxCase& m) {
             std::filesystem::create_symlink(m.avi, m.out);
             return m.out;
         }},
        {"a hard link to the Ogg file", 0,
         [](MuxCase& m) {
             std::filesystem::create_hard_link(m.ogg, m.out);
             return m.out;
         }},
        {"the first part is the Ogg file", 30000,
         [](MuxCase& m) {
             std::filesystem::rename(m.ogg, m.part0);
             m.ogg = m.part0;
             return m.out;
         }},
        {"the second part links to the AVI", 30000,
         [](MuxCase& m) {
             std::filesystem::create_symlink(m.avi, m.part1);
             return m.out;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MuxCase m;
        m.out = c.arrange(m);
        FakeMediaGraph graph({});
        EXPECT_EQ(m.combine(graph, c.split_ms), mux::kInvalidArgument);
        // Refused before the graph writes anything.
        EXPECT_EQ(graph.calls("Run"), std::vector<std::string>{});
        EXPECT_EQ(graph.calls("SetPositions"), std::vector<std::string>{});
        // Without a split the check comes before everything else, even the conversion of names.
        // Parts are checked only once the positions show that there will be a split, so by then
        // the graph has been built and its log is not empty.
        if (c.split_ms == 0) {
            EXPECT_EQ(graph.log(), std::vector<std::string>{});
        }
        m.expect_inputs_intact();
        expect_tidy(graph);
    }
}

TEST(MuxCombine, PartNamesMatterOnlyForTwoRuns) {
    MuxCase m;
    std::filesystem::rename(m.ogg, m.part0);
    m.ogg = m.part0;
    FakeMediaGraph graph({});
    // The Ogg file bears the first part's name, which the same call with 30000 ms would refuse.
    EXPECT_EQ(m.combine(graph, 0), 0);
    m.expect_inputs_intact();
}

TEST(MuxCombine, RefusesANameTooLongForTheGraphBeforeStarting) {
    MuxCase m;
    // The two lengths lie on either side of the limit: a name must be shorter than kWideNameSize,
    // and one of just that length is refused.
    for (const std::size_t length : {259u, 260u}) {
        SCOPED_TRACE(length);
        const std::string base = m.dir.file("");
        // The padding makes up the difference between the folder's path and the wanted length,
        // less 4 for the extension. With a path of 20 characters, 259 takes 235 letters.
        const std::string name = base + std::string(length - base.size() - 4, 'n') + ".ogm";
        ASSERT_EQ(name.size(), length);
        for (const int which : {0, 1, 2}) {
            // Each of the three names in turn.
            std::string names[] = {m.avi, m.ogg, m.dir.file("out.ogm")};
            // An input must exist under its long name, so the real one is copied there. The output
            // is left for the call to create.
            if (which != 2) std::filesystem::copy_file(names[which], name, std::filesystem::copy_options::overwrite_existing);
            names[which] = name;
            FakeMediaGraph graph({});
            const GraphResult result =
                mux::combine_avi_ogg(graph, names[0].c_str(), names[1].c_str(), names[2].c_str(), 0);
            if (length < static_cast<std::size_t>(mux::kWideNameSize)) {
                EXPECT_EQ(result, 0);
            } else {
                EXPECT_EQ(result, mux::kNameNotConvertible);
                // All three names are converted before the start, so even a too long output name,
                // the last of them, is noticed in time.
                EXPECT_EQ(graph.calls("CoInitialize"), std::vector<std::string>{});
            }
            // The folder is shared by all rounds, so a file left here would be an existing output,
            // or a stale input, in the next one.
            std::filesystem::remove(name);
            std::filesystem::remove(m.dir.file("out.ogm"));
            expect_tidy(graph);
        }
    }
}

}  // namespace
