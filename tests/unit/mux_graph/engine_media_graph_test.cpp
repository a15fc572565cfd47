// The portable media-graph engine against the port's contract, driven as
// the muxer's logic drives it, on AVI and Ogg files made here: the filters
// RenderFile builds and their names, pins and connections, positions, runs
// that complete, time out or abort, and what they leave on disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "mux/build_graph.h"
#include "mux/combine.h"
#include "mux/graph_results.h"
#include "mux/graph/avi_splitter.h"
#include "mux/graph/engine_media_graph.h"
#include "mux/run_graph.h"
#include "support/avi_fixtures.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/temp_dir.h"

namespace {

using mux::GraphResult;
using mux::kAlreadyConnected;
using mux::kNotFound;
using mux::kNotInitialized;
using mux::kPointer;
using testing_support::AviPlan;
using testing_support::AviStreamPlan;

constexpr std::int64_t kSecond = 10000000;  // 100 ns units
constexpr GraphResult kUnsupportedStream = static_cast<GraphResult>(0x80040265u);

// 2 s of MPEG-4-looking video at 25 fps, a key frame every 10 frames, and
// an MP3 track; 2.5 s of stereo Vorbis beside it.
struct Files {
    testing_support::TempDir dir;
    std::string avi = dir.file("film.avi");
    std::string ogg = dir.file("sound.ogg");
    std::string out = dir.file("film.ogm");

    explicit Files(const std::string& fourcc = "XVID") {
        AviStreamPlan video;
        video.handler = video.compression = fourcc;
        video.frames = testing_support::frames_with_gop(50, 10, 600);
        for (std::size_t i = 0; i < video.frames.size(); ++i)
            video.frames[i].head = testing_support::mpeg4_frame_head(video.frames[i].key ? 0 : 1, video.frames[i].key);
        AviPlan plan;
        plan.streams = {video, testing_support::mp3_audio(80)};
        testing_support::write_avi(avi, plan);
        testing_support::VorbisParams params;
        params.frames = 110250;
        testing_support::write_file(ogg, testing_support::encode_vorbis(params).bytes);
    }

    // The names in the folder.
    std::vector<std::string> listing() const { return testing_support::names_in(dir.path().string()); }
};

// The engine with the calls the logic makes, the component model set up.
class Engine {
public:
    Engine() : graph_(mux::graph::make_engine_media_graph(platform::default_module_loader())) { EXPECT_EQ(graph().initialize(), 0); }
    ~Engine() {
        held.release(graph());
        graph().uninitialize();
    }
    mux::MediaGraph& graph() { return *graph_; }

    GraphResult build(const Files& files) { return build(files.avi, files.ogg, files.out); }
    GraphResult build(const std::string& avi, const std::string& ogg, const std::string& out) {
        EXPECT_GT(graph().to_wide(avi.c_str(), names.avi, mux::kWideNameSize), 0);
        EXPECT_GT(graph().to_wide(ogg.c_str(), names.ogg, mux::kWideNameSize), 0);
        EXPECT_GT(graph().to_wide(out.c_str(), names.out, mux::kWideNameSize), 0);
        const GraphResult built = mux::build_graph(graph(), names, held);
        return mux::failed(built) ? built : mux::set_output_name(graph(), names.out, held);
    }

    // Just the AVI's playback graph.
    void render_avi(const std::string& avi) {
        ASSERT_EQ(graph().create_filter_graph(held.builder), 0);
        ASSERT_EQ(graph().query_filter_graph(held.builder, held.filters), 0);
        ASSERT_GT(graph().to_wide(avi.c_str(), names.avi, mux::kWideNameSize), 0);
        ASSERT_EQ(graph().render_file(held.builder, names.avi), 0);
    }

    bool has_filter(const char16_t* name) {
        mux::Filter* filter = nullptr;
        const GraphResult result = graph().find_filter_by_name(held.filters, name, filter);
        if (filter != nullptr) graph().release(filter);
        return result == 0;
    }

    std::vector<mux::PinDirection> pins_of(mux::Filter* filter) {
        std::vector<mux::PinDirection> directions;
        mux::PinEnumerator* pins = nullptr;
        EXPECT_EQ(graph().enum_pins(filter, pins), 0);
        while (mux::Pin* pin = graph().next_pin(pins)) {
            mux::PinDirection direction = mux::PinDirection::input;
            EXPECT_EQ(graph().query_direction(pin, direction), 0);
            directions.push_back(direction);
            graph().release(pin);
        }
        graph().release(pins);
        return directions;
    }

    mux::WideNames names{};
    mux::GraphHandles held;

private:
    std::unique_ptr<mux::MediaGraph> graph_;
};

using Directions = std::vector<mux::PinDirection>;
const auto kIn = mux::PinDirection::input;
const auto kOut = mux::PinDirection::output;

TEST(EngineMediaGraph, NamesTheDecoderAfterTheVideosFourcc) {
    const struct {
        const char* fourcc;
        const char16_t* decoder;
    } cases[] = {
        {"XVID", u"DivX Decoder Filter"},  {"xvid", u"DivX Decoder Filter"},
        {"DX50", u"DivX Decoder Filter"},  {"FMP4", u"DivX Decoder Filter"},
        {"mp4v", u"DivX Decoder Filter"},  {"DIV3", u"DivX MPEG-4 DVD Video Decompressor "},
        {"MP43", u"DivX MPEG-4 DVD Video Decompressor "},
        {"cvid", u"cvid Video Decoder"},  {"H264", u"H264 Video Decoder"},
    };
    for (const auto& c : cases) {
        Files files(c.fourcc);
        Engine engine;
        engine.render_avi(files.avi);
        EXPECT_TRUE(engine.has_filter(c.decoder)) << c.fourcc;
        EXPECT_TRUE(engine.has_filter(u"AVI Splitter")) << c.fourcc;
        EXPECT_TRUE(engine.has_filter(u"Video Renderer")) << c.fourcc;
        EXPECT_TRUE(engine.has_filter(u"MPEG Layer-3 Decoder")) << c.fourcc;
        EXPECT_FALSE(engine.has_filter(u"DirectVobSub (auto-loading version)")) << c.fourcc;
    }
}

TEST(EngineMediaGraph, TheSubtitleFilterComesWithASubtitleFileBesideTheAvi) {
    for (const char* extension : {".srt", ".sub", ".ssa", ".ass"}) {
        Files files;
        testing_support::write_file(files.dir.file(std::string("film") + extension), std::string("1\n"));
        Engine engine;
        engine.render_avi(files.avi);
        EXPECT_TRUE(engine.has_filter(u"DirectVobSub (auto-loading version)")) << extension;
    }
    Files files;
    testing_support::write_file(files.dir.file("other.srt"), std::string("1\n"));
    EXPECT_FALSE(mux::graph::has_subtitle_file(files.avi));
}

TEST(EngineMediaGraph, TheSplitterHasAnOutputPerStreamAndTheMultiplexerGrowsAnInputPerConnection) {
    Files files;
    Engine engine;
    ASSERT_EQ(engine.build(files), 0);
    // The video, the MP3 track.
    EXPECT_EQ(engine.pins_of(engine.held.splitter), (Directions{kOut, kOut}));
    // Its first input taken by the video, the output, one input per Vorbis
    // stream and one free.
    EXPECT_EQ(engine.pins_of(engine.held.multiplexer), (Directions{kIn, kOut, kIn, kIn}));
    EXPECT_EQ(engine.pins_of(engine.held.writer), (Directions{kIn}));
    // The pins are taken; a null one is no pin.
    mux::GraphHandles& h = engine.held;
    EXPECT_EQ(engine.graph().connect_direct(h.filters, h.video_output, h.multiplexer_pin[0]), kAlreadyConnected);
    EXPECT_EQ(engine.graph().connect_direct(h.filters, nullptr, h.writer_input), kPointer);
    EXPECT_EQ(engine.graph().remove_filter(h.filters, nullptr), kPointer);
    // Filters taken out stay usable through their handles.
    EXPECT_FALSE(engine.has_filter(u"DivX Decoder Filter"));
    EXPECT_EQ(engine.pins_of(h.decoder), (Directions{kIn, kOut}));
    EXPECT_EQ(engine.graph().remove_filter(h.filters, h.decoder), kNotFound);
}

TEST(EngineMediaGraph, PositionsRunFromZeroToTheLongestStream) {
    Files files;
    Engine engine;
    ASSERT_EQ(engine.build(files), 0);
    std::int64_t current = -1, stop = -1;
    ASSERT_EQ(engine.graph().get_positions(engine.held.seeking, current, stop), 0);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(stop, 25 * kSecond / 10);  // the Vorbis track outlasts the video's 2 s
}

TEST(EngineMediaGraph, TheComponentModelIsCountedPerThread) {
    auto graph = mux::graph::make_engine_media_graph(platform::default_module_loader());
    mux::GraphBuilder* builder = nullptr;
    EXPECT_EQ(graph->create_filter_graph(builder), kNotInitialized);
    EXPECT_EQ(builder, nullptr);
    EXPECT_EQ(graph->initialize(), 0);
    EXPECT_EQ(graph->initialize(), 1);  // S_FALSE: the thread had it
    std::thread([&] {
        mux::GraphBuilder* elsewhere = nullptr;
        EXPECT_EQ(graph->create_filter_graph(elsewhere), kNotInitialized);
    }).join();
    graph->uninitialize();
    ASSERT_EQ(graph->create_filter_graph(builder), 0);
    graph->release(builder);
    graph->uninitialize();
    EXPECT_EQ(graph->create_filter_graph(builder), kNotInitialized);
}

TEST(EngineMediaGraph, WideNamesAreUtf8ThatFits) {
    auto graph = mux::graph::make_engine_media_graph(platform::default_module_loader());
    char16_t buffer[8];
    const struct {
        const char* name;
        int size;
        int units;
    } cases[] = {
        {"film", 8, 5},           {"f\xc3\xa9lm", 8, 5},  // é is one unit
        {"\xf0\x9f\x8e\xac", 8, 3},                        // a surrogate pair
        {"1234567", 8, 8},        {"12345678", 8, 0},     // no room for the terminator
        {"f\xff", 8, 0},          {"\xc3", 8, 0},          // not UTF-8
        {"\xef\xbf\xbd", 8, 2},                             // U+FFFD itself is fine
    };
    for (const auto& c : cases) EXPECT_EQ(graph->to_wide(c.name, buffer, c.size), c.units) << c.name;
    EXPECT_EQ(graph->to_wide("f\xc3\xa9", buffer, 8), 3);
    EXPECT_EQ(buffer[1], u'\u00e9');
}

TEST(EngineMediaGraph, CombineWritesOneFileOrTwoParts) {
    Files files;
    auto graph = mux::graph::make_engine_media_graph(platform::default_module_loader());
    EXPECT_EQ(mux::combine_avi_ogg(*graph, files.avi.c_str(), files.ogg.c_str(), files.out.c_str(), 0), 0);
    EXPECT_EQ(files.listing(), (std::vector<std::string>{"film.avi", "film.ogm", "sound.ogg"}));
    std::filesystem::remove(files.out);
    EXPECT_EQ(mux::combine_avi_ogg(*graph, files.avi.c_str(), files.ogg.c_str(), files.out.c_str(), 1000), 1);
    EXPECT_EQ(files.listing(), (std::vector<std::string>{"film.avi", "film0.ogm", "film1.ogm", "sound.ogg"}));
    // Past the end of the longest stream: one run.
    std::filesystem::remove(files.dir.file("film0.ogm"));
    std::filesystem::remove(files.dir.file("film1.ogm"));
    EXPECT_EQ(mux::combine_avi_ogg(*graph, files.avi.c_str(), files.ogg.c_str(), files.out.c_str(), 2500), 0);
    EXPECT_EQ(files.listing(), (std::vector<std::string>{"film.avi", "film.ogm", "sound.ogg"}));
}

TEST(EngineMediaGraph, VideoNeitherDivxDecoderPlaysIsRefusedWithNoOutput) {
    Files files("cvid");
    auto graph = mux::graph::make_engine_media_graph(platform::default_module_loader());
    EXPECT_LT(mux::combine_avi_ogg(*graph, files.avi.c_str(), files.ogg.c_str(), files.out.c_str(), 0), 0);
    EXPECT_EQ(files.listing(), (std::vector<std::string>{"film.avi", "sound.ogg"}));
}

TEST(EngineMediaGraph, AnOggStreamOfAnotherCodecEndsTheRenderWithAMessage) {
    Files files;
    // The identification header's codec name spoiled, its page's checksum
    // made right again.
    testing_support::Bytes bytes = testing_support::read_file(files.ogg);
    const std::size_t body = 27 + bytes[26];
    std::copy_n("\x80theora", 7, bytes.begin() + static_cast<std::ptrdiff_t>(body));
    testing_support::fix_page_checksum(bytes, 0);
    testing_support::write_file(files.ogg, bytes);
    Engine engine;
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine.build(files), kUnsupportedStream);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Theora"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

TEST(EngineMediaGraph, AMachineWithoutLibvorbisGetsANegativeCodeAndAMessage) {
    class NoModules final : public platform::ModuleLoader {
        void* load(const char*) override { return nullptr; }
        void* symbol(void*, const char*) override { return nullptr; }
        void release(void*) override {}
    } loader;
    Files files;
    auto graph = mux::graph::make_engine_media_graph(loader);
    testing::internal::CaptureStderr();
    EXPECT_LT(mux::combine_avi_ogg(*graph, files.avi.c_str(), files.ogg.c_str(), files.out.c_str(), 0), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("libvorbis"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_EQ(files.listing(), (std::vector<std::string>{"film.avi", "sound.ogg"}));
}

// The logic's run over a graph whose input breaks after it was built.
TEST(EngineMediaGraph, ARunThatCannotReadItsVideoAbortsAndLeavesNoOutput) {
    Files files;
    Engine engine;
    ASSERT_EQ(engine.build(files), 0);
    ASSERT_EQ(::truncate(files.avi.c_str(), 8000), 0);
    testing::internal::CaptureStderr();
    const mux::MuxFiles names{files.avi.c_str(), files.ogg.c_str(), files.out.c_str()};
    EXPECT_EQ(mux::run_graph(engine.graph(), engine.held, names, 0), mux::kGraphAborted);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
    EXPECT_EQ(files.listing(), (std::vector<std::string>{"film.avi", "sound.ogg"}));
}

TEST(EngineMediaGraph, AFullDiskAbortsTheRun) {
    Files files;
    auto graph = mux::graph::make_engine_media_graph(platform::default_module_loader());
    testing::internal::CaptureStderr();
    EXPECT_EQ(mux::combine_avi_ogg(*graph, files.avi.c_str(), files.ogg.c_str(), "/dev/full", 0), mux::kGraphAborted);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("/dev/full"), std::string::npos);
}

TEST(EngineMediaGraph, AnExistingOutputStaysAsItWasWhenTheRunFails) {
    Files files;
    testing_support::write_file(files.out, std::string("before"));
    Engine engine;
    ASSERT_EQ(engine.build(files), 0);
    ASSERT_EQ(::truncate(files.avi.c_str(), 8000), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine.graph().run(engine.held.control), 0);
    std::int32_t event = 0;
    EXPECT_EQ(engine.graph().wait_for_completion(engine.held.event, -1, event), 0);
    EXPECT_EQ(event, mux::kEventErrorAbort);
    EXPECT_EQ(engine.graph().stop(engine.held.control), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing_support::read_file(files.out), testing_support::Bytes({'b', 'e', 'f', 'o', 'r', 'e'}));
    EXPECT_EQ(files.listing(), (std::vector<std::string>{"film.avi", "film.ogm", "sound.ogg"}));
}

// A pipe that nobody reads holds the run up: the wait times out, and
// completes once a reader drains the pipe.
TEST(EngineMediaGraph, TheWaitTimesOutWhileTheRunIsHeldUp) {
    Files files;
    const std::string pipe = files.dir.file("pipe.ogm");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Engine engine;
    ASSERT_EQ(engine.build(files.avi, files.ogg, pipe), 0);
    std::int32_t event = -1;
    EXPECT_EQ(engine.graph().wait_for_completion(engine.held.event, 0, event), mux::kWrongState);
    ASSERT_EQ(engine.graph().run(engine.held.control), 0);
    EXPECT_EQ(engine.graph().wait_for_completion(engine.held.event, 50, event), mux::kWaitTimedOut);
    EXPECT_EQ(event, 0);
    std::size_t drained = 0;
    std::thread reader([&] {
        const int fd = ::open(pipe.c_str(), O_RDONLY);
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) drained += static_cast<std::size_t>(n);
        ::close(fd);
    });
    EXPECT_EQ(engine.graph().wait_for_completion(engine.held.event, 60000, event), 0);
    EXPECT_EQ(event, mux::kEventComplete);
    EXPECT_EQ(engine.graph().stop(engine.held.control), 0);
    reader.join();
    EXPECT_GT(drained, 50u * 600u);
}

}  // namespace
