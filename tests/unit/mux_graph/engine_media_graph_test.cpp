// The portable media-graph engine against the port's contract, driven as
// the muxer's logic drives it, on AVI and Ogg files made here: the filters
// RenderFile builds and their names, pins and connections, positions, runs
// that complete, time out or abort, and what they leave on disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <ogg/ogg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "convkit/convkit.h"
#include "mux/build_graph.h"
#include "mux/combine.h"
#include "mux/graph_results.h"
#include "mux/graph/avi_splitter.h"
#include "mux/graph/engine_media_graph.h"
#include "mux/graph/engine_names.h"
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
    // `dir` has to stay the first member: the paths below are initialized from it in order of
    // declaration.
    testing_support::TempDir dir;
    std::string avi = dir.file("film.avi");
    std::string ogg = dir.file("sound.ogg");
    std::string out = dir.file("film.ogm");

    explicit Files(const std::string& fourcc = "XVID", int frames = 50, int gop = 10) {
        AviStreamPlan video;
        video.handler = video.compression = fourcc;
        video.frames = testing_support::frames_with_gop(frames, gop, 600);
        // The frame heads agree with the index flags: a key frame gets an I-VOP head with its VOL,
        // the others a P-VOP head. Were they to differ, a split could look for its key frame
        // elsewhere than the index says.
        for (std::size_t i = 0; i < video.frames.size(); ++i)
            video.frames[i].head = testing_support::mpeg4_frame_head(video.frames[i].key ? 0 : 1, video.frames[i].key);
        AviPlan plan;
        plan.streams = {video, testing_support::mp3_audio(80)};
        testing_support::write_avi(avi, plan);
        testing_support::VorbisParams params;
        // 110250 samples a channel are 2.5 s at 44.1 kHz, half a second more than 50 video frames
        // at 25 fps. Tests of the stop position and of splits near the end count on the audio
        // being the longer.
        params.frames = 110250;
        testing_support::write_file(ogg, testing_support::encode_vorbis(params).bytes);
    }

    // The names in the folder.
    std::vector<std::string> listing() const { return testing_support::names_in(dir.path().string()); }
};

// The engine with the calls the logic makes, the component model set up.
class Engine {
public:
    // A result of 0 means that this thread had no component model yet, so two engines alive at
    // once on one thread would fail here.
    Engine() : graph_(mux::graph::make_engine_media_graph(platform::default_module_loader())) { EXPECT_EQ(graph().initialize(), 0); }
    // The handles go back first, while the component model is still set up and the graph exists.
    // Members are destroyed in reverse order, so `graph_` is gone before `held` is, and the
    // release cannot be left until then.
    ~Engine() {
        held.release(graph());
        graph().uninitialize();
    }
    mux::MediaGraph& graph() { return *graph_; }

    GraphResult build(const Files& files) { return build(files.avi, files.ogg, files.out); }
    // The three names are kept in `names`, as the logic takes them in wide form. A failed build is
    // returned at once, so the output name is set only on a graph that was built; after that the
    // result is the one of setting the name.
    GraphResult build(const std::string& avi, const std::string& ogg, const std::string& out) {
        EXPECT_TRUE(graph().to_wide(avi.c_str(), names.avi));
        EXPECT_TRUE(graph().to_wide(ogg.c_str(), names.ogg));
        EXPECT_TRUE(graph().to_wide(out.c_str(), names.out));
        const GraphResult built = mux::build_graph(graph(), names, held);
        return mux::failed(built) ? built : mux::set_output_name(graph(), names.out.c_str(), held);
    }

    // Just the AVI's playback graph.
    void render_avi(const std::string& avi) {
        // A failed ASSERT leaves this function but not the test that called it, so the checks
        // after the call still run. The graph holds what RenderFile put there, with no multiplexer
        // or writer added by the muxer's logic.
        ASSERT_EQ(graph().create_filter_graph(held.builder), 0);
        ASSERT_EQ(graph().query_filter_graph(held.builder, held.filters), 0);
        ASSERT_TRUE(graph().to_wide(avi.c_str(), names.avi));
        ASSERT_EQ(graph().render_file(held.builder, names.avi.c_str()), 0);
    }

    // A filter that is found comes with a reference of its own, which is given back before the
    // answer is returned. Without that each check would keep a filter alive beyond its graph.
    bool has_filter(const char16_t* name) {
        mux::Filter* filter = nullptr;
        const GraphResult result = graph().find_filter_by_name(held.filters, name, filter);
        if (filter != nullptr) graph().release(filter);
        return result == 0;
    }

    // Directions are listed in the enumerator's order, so tests can compare the position of a pin
    // as well as the count. Each pin and the enumerator itself are released here; a null pin ends
    // the loop.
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
    // The case of XVID makes no difference, while a fourcc with no DivX filter gives its own
    // letters to the name, as in "cvid Video Decoder". The space at the end of the DVD decoder's
    // name belongs to it, as names are looked up whole.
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
        // Rendering alone is enough here, and a full build would not do: it takes the decoder out
        // of the graph again and refuses video such as cvid.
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
        // The subtitle file has to lie there before the AVI is rendered, since that is when the
        // filters are chosen. It shares the AVI's name up to the extension.
        testing_support::write_file(files.dir.file(std::string("film") + extension), std::string("1\n"));
        Engine engine;
        engine.render_avi(files.avi);
        EXPECT_TRUE(engine.has_filter(u"DirectVobSub (auto-loading version)")) << extension;
    }
    // A subtitle file of another name in the same folder does not count, so the match is on the
    // file name and not on the folder having one.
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
    // Both pins were joined by the build, and a second connection is refused instead of replacing
    // the first.
    EXPECT_EQ(engine.graph().connect_direct(h.filters, h.video_output, h.multiplexer_pin[0]), kAlreadyConnected);
    EXPECT_EQ(engine.graph().connect_direct(h.filters, nullptr, h.writer_input), kPointer);
    EXPECT_EQ(engine.graph().remove_filter(h.filters, nullptr), kPointer);
    // Filters taken out stay usable through their handles.
    EXPECT_FALSE(engine.has_filter(u"DivX Decoder Filter"));
    // The build has removed the decoder from the graph, yet the handle still holds a reference, so
    // its input and output can be listed. Removing it once more finds nothing to remove.
    EXPECT_EQ(engine.pins_of(h.decoder), (Directions{kIn, kOut}));
    EXPECT_EQ(engine.graph().remove_filter(h.filters, h.decoder), kNotFound);
}

TEST(EngineMediaGraph, PositionsRunFromZeroToTheLongestStream) {
    Files files;
    Engine engine;
    ASSERT_EQ(engine.build(files), 0);
    // Both start at -1 so that the 0 expected for the current position has to come from the call.
    std::int64_t current = -1, stop = -1;
    ASSERT_EQ(engine.graph().get_positions(engine.held.seeking, current, stop), 0);
    EXPECT_EQ(current, 0);
    // 25 * 10000000 / 10 is 25000000 units, or 2.5 s, in whole numbers without rounding.
    EXPECT_EQ(stop, 25 * kSecond / 10);  // the Vorbis track outlasts the video's 2 s
}

TEST(EngineMediaGraph, TheComponentModelIsCountedPerThread) {
    auto graph = mux::graph::make_engine_media_graph(platform::default_module_loader());
    mux::GraphBuilder* builder = nullptr;
    // The count starts at zero, so the call is refused and the builder stays null.
    EXPECT_EQ(graph->create_filter_graph(builder), kNotInitialized);
    EXPECT_EQ(builder, nullptr);
    EXPECT_EQ(graph->initialize(), 0);
    EXPECT_EQ(graph->initialize(), 1);  // S_FALSE: the thread had it
    // This thread has set the model up twice by now, but that does not carry over to another one.
    // The join keeps the checks in order, so nothing below runs beside the thread.
    std::thread([&] {
        mux::GraphBuilder* elsewhere = nullptr;
        EXPECT_EQ(graph->create_filter_graph(elsewhere), kNotInitialized);
    }).join();
    // One of the two set-ups is undone and one remains, so the next graph can still be created.
    // Only the second call, further down, brings the count to zero and the refusal back.
    graph->uninitialize();
    ASSERT_EQ(graph->create_filter_graph(builder), 0);
    graph->release(builder);
    graph->uninitialize();
    EXPECT_EQ(graph->create_filter_graph(builder), kNotInitialized);
}

TEST(EngineMediaGraph, WideNamesGiveBackEveryByteOfAnyLength) {
    auto graph = mux::graph::make_engine_media_graph(platform::default_module_loader());
    // A byte that is no part of valid UTF-8 becomes the code unit 0xDC00 plus the byte, so 0xE9
    // turns into 0xDCE9 and can be turned back. That is why a surrogate written as UTF-8 must be
    // taken byte by byte: ED B2 80 read as text would be 0xDC80, which already stands for the lone
    // byte 0x80, and two names would become one.
    const struct {
        std::string name;
        std::u16string wide;
    } cases[] = {
        {"film", u"film"},
        {"f\xc3\xa9lm", u"f\u00e9lm"},                      // UTF-8 is text
        {"\xf0\x9f\x8e\xac", u"\U0001F3AC"},                 // a surrogate pair
        {"f\xe9", u"f\xdce9"},                              // Latin-1 bytes pass as they are
        {"\xc3", u"\xdcc3"},                                // a sequence cut short
        {"\xed\xb2\x80", u"\xdced\xdcb2\xdc80"},            // a surrogate's UTF-8 is no text
        {"\xc0\xaf", u"\xdcc0\xdcaf"},                      // an overlong form neither
        {"\xef\xbf\xbd", u"\ufffd"},
        {std::string(1000, 'n'), std::u16string(1000, u'n')},  // no MAX_PATH here
    };
    for (const auto& c : cases) {
        std::u16string wide;
        ASSERT_TRUE(graph->to_wide(c.name.c_str(), wide)) << c.name;
        EXPECT_EQ(wide, c.wide) << c.name;
        // The way back must give the same bytes, or the engine would open or create another file
        // than the one named.
        EXPECT_EQ(mux::graph::file_name_from_wide(wide.c_str()), c.name);
    }
}

TEST(EngineMediaGraph, MuxesFilesWhoseNamesAreNoUtf8AndLongerThanWindowsTakes) {
    Files files;
    // 250 bytes stay within the 255 that common file systems allow for one name, while the whole
    // path grows past the 260 characters of MAX_PATH. The assertion below makes sure of that, as
    // the length of the temporary folder's path varies.
    std::filesystem::path folder = files.dir.path() / std::string(250, 'd');
    std::filesystem::create_directory(folder);
    const std::string avi = (folder / "f\xe9lm.avi").string(), ogg = (folder / "s\xf6und.ogg").string(),
                      out = (folder / "\xff.ogm").string();
    ASSERT_GT(out.size(), 260u);
    std::filesystem::copy_file(files.avi, avi);
    std::filesystem::copy_file(files.ogg, ogg);
    auto graph = mux::graph::make_engine_media_graph(platform::default_module_loader());
    EXPECT_EQ(mux::combine_avi_ogg(*graph, avi.c_str(), ogg.c_str(), out.c_str(), 0), 0);
    EXPECT_GT(std::filesystem::file_size(out), 1000u);
    // The split returns 1 and names its parts by putting 0 and 1 before the extension, even after
    // a byte that is no text.
    EXPECT_EQ(mux::combine_avi_ogg(*graph, avi.c_str(), ogg.c_str(), out.c_str(), 1000), 1);
    // The literal is in two pieces because the 0 would otherwise be taken as a further hex digit
    // of the escape.
    EXPECT_TRUE(std::filesystem::exists(folder / "\xff" "0.ogm"));
    EXPECT_TRUE(std::filesystem::exists(folder / "\xff" "1.ogm"));
}

TEST(EngineMediaGraph, TheExportRefusesAMissingNameAndSplitsNothingPast32BitsOfMilliseconds) {
    Files files;
    // The exported function takes plain char pointers, so the strings' own buffers are passed. It
    // is given no graph, unlike the function of the same name in the namespace.
    char* avi = files.avi.data();
    char* ogg = files.ogg.data();
    char* out = files.out.data();
    EXPECT_EQ(::combine_avi_ogg(nullptr, ogg, out, 1000), kPointer);
    EXPECT_EQ(::combine_avi_ogg(avi, nullptr, out, 1000), kPointer);
    EXPECT_EQ(::combine_avi_ogg(avi, ogg, nullptr, 1000), kPointer);
    // All three refusals come before anything is written, so the folder still has just the two
    // inputs.
    EXPECT_EQ(files.listing(), (std::vector<std::string>{"film.avi", "sound.ogg"}));
    // With a 32-bit long the value below could not be expressed, so the check is limited to
    // platforms where long is wider.
    if (sizeof(long) > 4) {
        // 2^32 + 1 s would be 1 s once narrowed to 32 bits.
        const long past = static_cast<long>((std::int64_t{1} << 32) + 1000);
        // Narrowed, the two values would be 1000 and -1000, and the first would split at 1 s,
        // return 1 and leave two parts. The result 0 and the single film.ogm show that the full
        // value was used; the second pass writes over the first one's output.
        for (const long split_ms : {past, -past}) {
            EXPECT_EQ(::combine_avi_ogg(avi, ogg, out, split_ms), 0) << split_ms;
            EXPECT_EQ(files.listing(), (std::vector<std::string>{"film.avi", "film.ogm", "sound.ogg"}));
        }
    }
}

struct UnsplittableVideo {
    const char* what;
    // `gop` is the distance between key frames, so a value above `frames` leaves frame 0 as the
    // one key frame.
    int frames, gop;
};

TEST(EngineMediaGraph, AVideoWithNoKeyFrameToBeginASecondPartIsWrittenWhole) {
    const UnsplittableVideo cases[] = {
        {"one group of pictures", 50, 300},
        {"a single frame", 1, 10},
        {"three frames, one key frame", 3, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Files files("XVID", c.frames, c.gop);
        auto graph = mux::graph::make_engine_media_graph(platform::default_module_loader());
        // Inside the audio's 2.5 s, and inside the video where it has 2 s.
        EXPECT_EQ(mux::combine_avi_ogg(*graph, files.avi.c_str(), files.ogg.c_str(), files.out.c_str(), 1000), 0);
        EXPECT_EQ(files.listing(), (std::vector<std::string>{"film.avi", "film.ogm", "sound.ogg"}));
    }
}

TEST(EngineMediaGraph, AnAviWithoutVideoFramesIsRefusedWithNoOutput) {
    // With no frames the AVI still has its video stream and an MP3 track, so the refusal is for
    // the missing frames and not for a missing stream.
    Files files("XVID", 0, 10);
    auto graph = mux::graph::make_engine_media_graph(platform::default_module_loader());
    testing::internal::CaptureStderr();
    EXPECT_EQ(mux::combine_avi_ogg(*graph, files.avi.c_str(), files.ogg.c_str(), files.out.c_str(), 0),
              static_cast<GraphResult>(0x8004022Fu));  // VFW_E_INVALID_FILE_FORMAT
    // The whole of the captured text is compared, so one more message or line would fail the test.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), files.avi + ": has no video frames\n");
    EXPECT_EQ(files.listing(), (std::vector<std::string>{"film.avi", "sound.ogg"}));
}

struct RefusedSplit {
    const char* what;
    std::string out;  // in the files' folder
    GraphResult result;
};

TEST(EngineMediaGraph, ASplitThatCannotNameItsPartsWritesNothing) {
    // The long name is 251 + 4 = 255 bytes, the most that common file systems take, so OUT itself
    // can be created. A part's digit makes it 256.
    const RefusedSplit cases[] = {
        {"OUT is a pipe", "pipe.ogm", mux::kOutputNotAFile},
        // Its parts' names are a byte longer than the file system takes.
        {"OUT's name is as long as a name can be", std::string(251, 'n') + ".ogm", mux::kNameNotConvertible},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Files files;
        const std::string out = files.dir.file(c.out);
        if (c.result == mux::kOutputNotAFile) {
            ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);
        } else {
            testing_support::write_file(out, std::string("an older film"));
        }
        // The listing is taken after OUT was made, so the pipe or the older film counts as present
        // before the run.
        const auto before = files.listing();
        auto graph = mux::graph::make_engine_media_graph(platform::default_module_loader());
        EXPECT_EQ(mux::combine_avi_ogg(*graph, files.avi.c_str(), files.ogg.c_str(), out.c_str(), 1000), c.result);
        EXPECT_EQ(files.listing(), before);
        // Just the regular file is read back; opening the pipe for reading would block, as nobody
        // has it open for writing.
        if (c.result != mux::kOutputNotAFile) {
            const auto kept = testing_support::read_file(out);
            EXPECT_EQ(std::string(kept.begin(), kept.end()), "an older film");
        }
    }
}

TEST(EngineMediaGraph, CombineWritesOneFileOrTwoParts) {
    Files files;
    auto graph = mux::graph::make_engine_media_graph(platform::default_module_loader());
    EXPECT_EQ(mux::combine_avi_ogg(*graph, files.avi.c_str(), files.ogg.c_str(), files.out.c_str(), 0), 0);
    EXPECT_EQ(files.listing(), (std::vector<std::string>{"film.avi", "film.ogm", "sound.ogg"}));
    // The whole film is removed first, so that the next listing shows what the split alone writes:
    // two numbered parts and no film.ogm.
    std::filesystem::remove(files.out);
    EXPECT_EQ(mux::combine_avi_ogg(*graph, files.avi.c_str(), files.ogg.c_str(), files.out.c_str(), 1000), 1);
    EXPECT_EQ(files.listing(), (std::vector<std::string>{"film.avi", "film0.ogm", "film1.ogm", "sound.ogg"}));
    // Past the end of the longest stream: one run.
    std::filesystem::remove(files.dir.file("film0.ogm"));
    std::filesystem::remove(files.dir.file("film1.ogm"));
    // 2500 ms is exactly the stop position of the audio, so nothing would be left for a second
    // part. The film is written in one run under its own name and the result is 0, not 1.
    EXPECT_EQ(mux::combine_avi_ogg(*graph, files.avi.c_str(), files.ogg.c_str(), files.out.c_str(), 2500), 0);
    EXPECT_EQ(files.listing(), (std::vector<std::string>{"film.avi", "film.ogm", "sound.ogg"}));
}

TEST(EngineMediaGraph, VideoNeitherDivxDecoderPlaysIsRefusedWithNoOutput) {
    Files files("cvid");
    auto graph = mux::graph::make_engine_media_graph(platform::default_module_loader());
    // The decoder built for cvid bears neither of the two DivX names, so the build fails. Any
    // negative code will do here; what matters is that the refusal comes before a file is made.
    EXPECT_LT(mux::combine_avi_ogg(*graph, files.avi.c_str(), files.ogg.c_str(), files.out.c_str(), 0), 0);
    EXPECT_EQ(files.listing(), (std::vector<std::string>{"film.avi", "sound.ogg"}));
}

TEST(EngineMediaGraph, AnOggStreamOfAnotherCodecEndsTheRenderWithAMessage) {
    Files files;
    // The identification header's codec name spoiled, its page's checksum
    // made right again.
    testing_support::Bytes bytes = testing_support::read_file(files.ogg);
    // An Ogg page header has 27 fixed bytes, the last of which counts the entries of the segment
    // table that follows. The packet data begins after that table.
    const std::size_t body = 27 + bytes[26];
    // The new packet type and codec name take seven bytes, just like Vorbis's own, so no length in
    // the page changes and its checksum is all that has to be redone. With the old checksum the
    // page would be dropped as damaged, and the codec would not be looked at.
    std::copy_n("\x80theora", 7, bytes.begin() + static_cast<std::ptrdiff_t>(body));
    testing_support::fix_page_checksum(bytes, 0);
    testing_support::write_file(files.ogg, bytes);
    Engine engine;
    testing::internal::CaptureStderr();
    EXPECT_EQ(engine.build(files), kUnsupportedStream);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Theora"), std::string::npos) << said;
    // The first newline is the last character, so the message is exactly one line.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

TEST(EngineMediaGraph, TheVorbisStreamsBesideAnotherCodecsAreMuxedAndTheOtherNamed) {
    Files files;
    // A Theora stream's first page before the Vorbis stream's.
    ogg_stream_state theora;
    ogg_stream_init(&theora, 99);
    unsigned char header[] = {0x80, 't', 'h', 'e', 'o', 'r', 'a', 3, 2, 1};
    ogg_packet packet{};
    packet.packet = header;
    packet.bytes = sizeof header;
    // One packet is both the beginning and the end of the stream, so the whole Theora stream fits
    // in a single page.
    packet.b_o_s = packet.e_o_s = 1;
    ogg_stream_packetin(&theora, &packet);
    ogg_page page;
    testing_support::Bytes bytes;
    // Flushing puts out a page even though the packet is far too small to fill one. The page
    // points into the stream's own memory, so its header and body are copied before the next call
    // and before the stream is cleared.
    while (ogg_stream_flush(&theora, &page) != 0) {
        bytes.insert(bytes.end(), page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    }
    ogg_stream_clear(&theora);
    const testing_support::Bytes vorbis = testing_support::read_file(files.ogg);
    // Ogg wants the first pages of all streams ahead of other pages. The Theora stream is nothing
    // but its first page, so laying it before the Vorbis file keeps that order.
    bytes.insert(bytes.end(), vorbis.begin(), vorbis.end());
    testing_support::write_file(files.ogg, bytes);
    auto graph = mux::graph::make_engine_media_graph(platform::default_module_loader());
    testing::internal::CaptureStderr();
    // Unlike a file with no Vorbis stream at all, this one is muxed with result 0, and the other
    // stream is only reported.
    EXPECT_EQ(mux::combine_avi_ogg(*graph, files.avi.c_str(), files.ogg.c_str(), files.out.c_str(), 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              files.ogg + ": a stream of Theora is left out; only Vorbis streams are muxed\n");
    EXPECT_GT(std::filesystem::file_size(files.out), 1000u);
}

TEST(EngineMediaGraph, AMachineWithoutLibvorbisGetsANegativeCodeAndAMessage) {
    // Every load fails, as on a system where the library is not installed. The loader is declared
    // before the graph, so it is still there when the graph is destroyed.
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
    // The cut comes after the build, which needs the headers and the index whole. The video alone
    // has 50 * 600 = 30000 bytes, so with 8000 left the run starts with frames it can read and
    // fails on a later one.
    ASSERT_EQ(::truncate(files.avi.c_str(), 8000), 0);
    testing::internal::CaptureStderr();
    const mux::MuxFiles names{files.avi.c_str(), files.ogg.c_str(), files.out.c_str()};
    EXPECT_EQ(mux::run_graph(engine.graph(), engine.held, names, 0), mux::kAbort);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
    EXPECT_EQ(files.listing(), (std::vector<std::string>{"film.avi", "sound.ogg"}));
}

TEST(EngineMediaGraph, AFullDiskAbortsTheRun) {
    Files files;
    auto graph = mux::graph::make_engine_media_graph(platform::default_module_loader());
    testing::internal::CaptureStderr();
    // On Linux /dev/full opens like a file but fails writes for lack of space, which gives the
    // error of a full disk without filling one.
    EXPECT_EQ(mux::combine_avi_ogg(*graph, files.avi.c_str(), files.ogg.c_str(), "/dev/full", 0), mux::kAbort);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("/dev/full"), std::string::npos);
}

TEST(EngineMediaGraph, AnExistingOutputStaysAsItWasWhenTheRunFails) {
    Files files;
    testing_support::write_file(files.out, std::string("before"));
    Engine engine;
    ASSERT_EQ(engine.build(files), 0);
    ASSERT_EQ(::truncate(files.avi.c_str(), 8000), 0);
    testing::internal::CaptureStderr();
    // The calls are made one by one to show where the failure appears. Starting the run gives 0
    // although it will fail, and the wait also gives 0, since the run did end; the abort is seen
    // in `event` alone.
    EXPECT_EQ(engine.graph().run(engine.held.control), 0);
    std::int32_t event = 0;
    // A timeout of -1 waits without limit.
    EXPECT_EQ(engine.graph().wait_for_completion(engine.held.event, -1, event), 0);
    EXPECT_EQ(event, mux::kEventErrorAbort);
    EXPECT_EQ(engine.graph().stop(engine.held.control), 0);
    // The text is not checked here; the call ends the capture begun above, so later output reaches
    // stderr again.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing_support::read_file(files.out), testing_support::Bytes({'b', 'e', 'f', 'o', 'r', 'e'}));
    // The old film still has its six bytes, and the listing shows that no temporary file was left
    // beside it.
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
    // Before the run is started there is nothing to wait for, and the call says so instead of
    // timing out.
    EXPECT_EQ(engine.graph().wait_for_completion(engine.held.event, 0, event), mux::kWrongState);
    ASSERT_EQ(engine.graph().run(engine.held.control), 0);
    // Nobody has opened the pipe for reading, so the run cannot finish within these 50 ms. The
    // event is then 0, no event, and the run itself goes on; the later wait picks it up.
    EXPECT_EQ(engine.graph().wait_for_completion(engine.held.event, 50, event), mux::kAbort);
    EXPECT_EQ(event, 0);
    std::size_t drained = 0;
    // Opening the pipe blocks until both ends are open, so it is done on another thread while this
    // one waits for the run. The reads go on until the writing end is closed, when read returns 0.
    std::thread reader([&] {
        const int fd = ::open(pipe.c_str(), O_RDONLY);
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) drained += static_cast<std::size_t>(n);
        ::close(fd);
    });
    // A minute is a generous limit that keeps a run that hangs from blocking the test here for
    // ever.
    EXPECT_EQ(engine.graph().wait_for_completion(engine.held.event, 60000, event), 0);
    EXPECT_EQ(event, mux::kEventComplete);
    EXPECT_EQ(engine.graph().stop(engine.held.control), 0);
    // `drained` is written by the reader without a lock, so it may be read only after the join.
    reader.join();
    // The video's 50 frames of 600 bytes come to 30000 bytes before any audio or page headers, so
    // the output has to be larger.
    EXPECT_GT(drained, 50u * 600u);
}

}  // namespace

// A watched run is asked between slices of its wait and once it has
// completed, with the video frames written so far, both parts' of a split;
// a stop, even at that last ask, abandons it: OUT keeps what it held and no
// part or temporary file stays.
TEST(EngineMediaGraph, AWatchedRunCountsItsFramesAndAStopLeavesEveryFileAsItWas) {
    // film.ogm is in every listing because it is written before the run. A split leaves it there
    // beside its two parts.
    const struct {
        std::int32_t split_ms;
        bool stop;
        GraphResult result;
        std::vector<std::string> written;
    } cases[] = {
        {0, false, 0, {"film.avi", "film.ogm", "sound.ogg"}},
        {1000, false, 1, {"film.avi", "film.ogm", "film0.ogm", "film1.ogm", "sound.ogg"}},
        {0, true, mux::kAbort, {"film.avi", "film.ogm", "sound.ogg"}},
        {1000, true, mux::kAbort, {"film.avi", "film.ogm", "sound.ogg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.split_ms << (c.stop ? " stopped" : ""));
        Files files;
        testing_support::write_file(files.out, std::string("kept"));
        std::vector<std::int64_t> asked;
        const auto watch = [&](std::int64_t frames) {
            asked.push_back(frames);
            // The stop comes when all 50 frames are written, the latest moment there is: the film
            // is complete but must not yet take OUT's place, nor may the parts stay.
            return !(c.stop && frames == 50);
        };
        auto graph = mux::graph::make_engine_media_graph(platform::default_module_loader());
        EXPECT_EQ(mux::combine_avi_ogg(*graph, files.avi.c_str(), files.ogg.c_str(), files.out.c_str(), c.split_ms,
                                       watch),
                  c.result);
        ASSERT_FALSE(asked.empty());
        // The count never falls, so the second part of a split carries on from the first one's
        // frames instead of starting at 0 again. The last ask therefore has all 50.
        EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end())) << testing::PrintToString(asked);
        EXPECT_EQ(asked.back(), 50);
        EXPECT_EQ(files.listing(), c.written);
        // OUT is replaced by an unsplit run that completes. A split returns 1 and a stopped run
        // kAbort, and in both OUT keeps the four bytes of "kept".
        const bool replaced = c.result == 0;
        EXPECT_EQ(testing_support::read_file(files.out).size() == 4, !replaced);
    }
}
