// The library's messages go to the sink of the call: a failed cut and a
// failed mux, on the caller's thread and on the muxer's streaming thread,
// say why to a sink set around them and leave descriptor 2 untouched; with
// no sink set, the exports write their lines on stderr as they always have.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "convkit/convkit.h"
#include "mux/build_graph.h"
#include "mux/graph/engine_media_graph.h"
#include "mux/graph_results.h"
#include "mux/graph_handles.h"
#include "mux/mux_files.h"
#include "mux/run_graph.h"
#include "platform/messages.h"
#include "support/avi_fixtures.h"
#include "support/files.h"
#include "support/message_capture.h"
#include "support/ogg_fixtures.h"
#include "support/temp_dir.h"

namespace {

using platform::MessageLevel;
using testing_support::CName;
using testing_support::CollectingSink;
using Messages = std::vector<CollectingSink::Message>;

// 2 s of MPEG-4-looking video with an MP3 track, 2.5 s of Vorbis, a text
// file and a name that is no file.
struct Files {
    testing_support::TempDir dir;
    std::string avi = dir.file("film.avi");
    std::string ogg = dir.file("sound.ogg");
    std::string text = dir.file("notes.txt");
    std::string out = dir.file("film.ogm");
    std::string missing = dir.file("missing.ogg");

    Files() {
        testing_support::AviStreamPlan video;
        video.handler = video.compression = "XVID";
        video.frames = testing_support::frames_with_gop(50, 10, 600);
        for (auto& frame : video.frames) frame.head = testing_support::mpeg4_frame_head(frame.key ? 0 : 1, frame.key);
        testing_support::AviPlan plan;
        plan.streams = {video, testing_support::mp3_audio(80)};
        testing_support::write_avi(avi, plan);
        testing_support::VorbisParams params;
        params.frames = 110250;
        testing_support::write_file(ogg, testing_support::encode_vorbis(params).bytes);
        testing_support::write_file(text, std::string("not a film\n"));
    }
};

class CallMessages : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Kel_Init_Ogg_dll(&handles_), 0); }
    void TearDown() override { Kel_Close_Ogg_dll(&handles_); }

    Files files;

private:
    OggLibraryHandles handles_{};
};

TEST_F(CallMessages, FailedCutsAndMuxesSayWhyToTheCallersSinkAndNothingOnDescriptor2) {
    const std::string a = files.dir.file("a.ogg"), b = files.dir.file("b.ogg");
    struct Case {
        const char* what;
        int (*call)(Files&, const std::string&, const std::string&);
        int result;
        Messages said;
    };
    const Case cases[] = {
        {"a cut of a missing file",
         [](Files& f, const std::string& first, const std::string& second) {
             return cut_ogg_file(CName(f.missing), CName(first), CName(second), 1000);
         },
         1,
         {{MessageLevel::error, "Error opening input file"}}},
        {"a cut past the stream's end",
         [](Files& f, const std::string& first, const std::string& second) {
             return cut_ogg_file(CName(f.ogg), CName(first), CName(second), 10000000);
         },
         1,
         {{MessageLevel::info, "Found EOS before cut point."},
          {MessageLevel::warning, "Cutpoint not within stream. Second file will be empty"},
          {MessageLevel::error, "Error writing first output file"}}},
        {"a mux of a text file",
         [](Files& f, const std::string&, const std::string&) {
             return combine_avi_ogg(CName(f.text), CName(f.ogg), CName(f.out), 0);
         },
         mux::kUnknownFileType,
         {{MessageLevel::error, files.text + ": is neither an AVI nor an Ogg file"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollectingSink sink;
        testing_support::Descriptor2Watch watch;
        int result;
        {
            const platform::MessageScope scope(&sink);
            result = c.call(files, a, b);
        }
        const std::string on_descriptor2 = watch.written();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(sink.messages(), c.said);
        EXPECT_EQ(on_descriptor2, "");
    }
}

// The run streams on a thread of the engine's own; what stops it is said
// to the sink of the call that ran the graph.
TEST_F(CallMessages, AMuxThatFailsOnItsStreamingThreadSaysSoToTheCallersSink) {
    auto graph = mux::graph::make_engine_media_graph(platform::default_module_loader());
    ASSERT_EQ(graph->initialize(), 0);
    mux::GraphHandles held;
    mux::WideNames names;
    ASSERT_TRUE(graph->to_wide(files.avi.c_str(), names.avi));
    ASSERT_TRUE(graph->to_wide(files.ogg.c_str(), names.ogg));
    ASSERT_TRUE(graph->to_wide(files.out.c_str(), names.out));
    ASSERT_EQ(mux::build_graph(*graph, names, held), 0);
    ASSERT_EQ(mux::set_output_name(*graph, names.out.c_str(), held), 0);
    // The video's frames gone after the graph was built: the run cannot read them.
    ASSERT_EQ(::truncate(files.avi.c_str(), 8000), 0);
    CollectingSink sink;
    testing_support::Descriptor2Watch watch;
    mux::GraphResult result;
    {
        const platform::MessageScope scope(&sink);
        const mux::MuxFiles mux_files{files.avi.c_str(), files.ogg.c_str(), files.out.c_str()};
        result = mux::run_graph(*graph, held, mux_files, 0);
        held.release(*graph);
    }
    EXPECT_EQ(watch.written(), "");
    graph->uninitialize();
    EXPECT_EQ(result, mux::kAbort);
    const Messages said = sink.messages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].first, MessageLevel::error);
    EXPECT_NE(said[0].second.find("cannot be read"), std::string::npos) << said[0].second;
}

TEST_F(CallMessages, WithNoSinkSetTheExportsWriteTheirLinesOnStderr) {
    const std::string a = files.dir.file("a.ogg"), b = files.dir.file("b.ogg");
    testing_support::Descriptor2Watch watch;
    EXPECT_EQ(cut_ogg_file(CName(files.missing), CName(a), CName(b), 1000), 1);
    EXPECT_EQ(cut_ogg_file(CName(files.ogg), CName(a), CName(b), 10000000), 1);
    EXPECT_LT(combine_avi_ogg(CName(files.text), CName(files.ogg), CName(files.out), 0), 0);
    EXPECT_EQ(watch.written(), "Error opening input file\n"
                               "Found EOS before cut point.\n"
                               "Cutpoint not within stream. Second file will be empty\n"
                               "Error writing first output file\n" +
                                   files.text + ": is neither an AVI nor an Ogg file\n");
}

}  // namespace
