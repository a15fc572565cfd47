// The portable AVI file service on files that a second writer, GStreamer's
// avimux, makes: checked against ffprobe's video packets of the same files.
#include <gtest/gtest.h>

#include <filesystem>

#include "avi_riff_probe.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using namespace avi_interop;
using testing_support::run_tool;
using testing_support::TempDir;

namespace {

// Relies on the exit status alone: gst-inspect-1.0 --exists answers 0 when the element is
// installed.
bool element_available(const std::string& name) {
    return run_tool({"gst-inspect-1.0", "--exists", name}).exit_status == 0;
}

class AviRiffGstreamer : public ::testing::Test {
protected:
    // GTEST_SKIP returns at once, so the elements are looked up only when both tools are there. A
    // missing encoder plugin then skips the test where the pipeline would have failed.
    void SetUp() override {
        if (!testing_support::tool_available("gst-launch-1.0") || !testing_support::tool_available("ffprobe")) {
            GTEST_SKIP() << "gst-launch-1.0 and ffprobe are needed";
        }
        for (const char* element : {"avimux", "avenc_mpeg4", "lamemp3enc", "avenc_ac3"}) {
            if (!element_available(element)) GTEST_SKIP() << "GStreamer element " << element << " is needed";
        }
    }
    // Runs a gst-launch-1.0 pipeline, its words as separate arguments.
    void launch(std::vector<std::string> pipeline) {
        pipeline.insert(pipeline.begin(), {"gst-launch-1.0", "-q"});
        const auto result = run_tool(pipeline);
        // A failed ASSERT leaves launch only; the calling test goes on to its own checks, which
        // then report on whatever file there is.
        ASSERT_EQ(result.exit_status, 0) << result.err;
    }
    TempDir dir;
};

}  // namespace

TEST_F(AviRiffGstreamer, Mpeg4WithAndWithoutAudio) {
    struct Case {
        const char* rate;
        int gop;
        const char* audio_encoder;  // empty for none
    } cases[] = {
        {"25/1", 25, ""},
        {"30000/1001", 12, "lamemp3enc"},
        {"24000/1001", 50, "avenc_ac3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rate) + " gop " + std::to_string(c.gop) + " " + c.audio_encoder);
        const std::string path = dir.file("g.avi");
        // num-buffers ends the source after 180 frames. The end of the stream is what lets avimux
        // finish the file, so a source without a limit would never return. The muxer gets the name
        // mux so that an audio branch can refer to it.
        std::vector<std::string> pipeline = {
            "videotestsrc", "num-buffers=180", "!",
            std::string("video/x-raw,width=176,height=144,framerate=") + c.rate, "!",
            "avenc_mpeg4", "gop-size=" + std::to_string(c.gop), "!", "avimux", "name=mux", "!",
            "filesink", "location=" + path};
        if (*c.audio_encoder != '\0') {
            // This is a second chain in the same pipeline. Its last word, "mux." with the dot,
            // links the encoded audio to the muxer named in the video chain.
            pipeline.insert(pipeline.end(), {"audiotestsrc", "num-buffers=150", "!", "audioconvert", "!",
                                             "audioresample", "!", "audio/x-raw,rate=48000", "!", c.audio_encoder,
                                             "!", "mux."});
        }
        launch(pipeline);
        expect_agreement(path);
        expect_frames_agree(path, true);
    }
}

TEST_F(AviRiffGstreamer, PastOneGiBWithAvixChunks) {
    // Uncompressed frames of 1.3 MiB: avimux goes over to OpenDML at 1 GiB.
    const std::string path = dir.file("big.avi");
    // An I420 frame takes 1280 * 720 * 3 / 2 = 1382400 bytes, so 800 frames make 1105920000 bytes,
    // a little over the 1073741824 of 1 GiB. Fewer than 777 frames would not get there on picture
    // data alone.
    launch({"videotestsrc", "num-buffers=800", "pattern=black", "!",
            "video/x-raw,format=I420,width=1280,height=720,framerate=25/1", "!", "avimux", "!", "filesink",
            "location=" + path});
    ASSERT_GT(std::filesystem::file_size(path), 1ull << 30);
    expect_agreement(path);
    expect_frames_agree(path, false);
}
