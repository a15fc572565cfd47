#include "gstreamer_avi.h"

#include <cstdio>
#include <vector>

#include "support/run_tool.h"

namespace gstreamer_avi {

using testing_support::run_tool;

bool available() {
    if (!testing_support::tool_available("gst-launch-1.0") || !testing_support::tool_available("ffmpeg")) return false;
    for (const char* element : {"avdemux_yuv4mpegpipe", "avenc_mpeg4", "avimux"})
        if (run_tool({"gst-inspect-1.0", "--exists", element}).exit_status != 0) return false;
    return true;
}

std::string write_avi(const std::string& pictures, const std::string& seconds, int gop, const std::string& avi) {
    const std::string y4m = avi + ".y4m";
    auto run = run_tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", pictures, "-t", seconds,
                         "-pix_fmt", "yuv420p", y4m});
    if (run.exit_status != 0) return "ffmpeg: " + run.err;
    // Its rate control alone spends a fraction of the bit rate asked on
    // ffmpeg's test pictures; the quantiser's bound brings the file nearer
    // the size asked.
    run = run_tool({"gst-launch-1.0", "-q", "filesrc", "location=" + y4m, "!", "avdemux_yuv4mpegpipe", "!",
                    "avenc_mpeg4", "gop-size=" + std::to_string(gop), "bitrate=800000", "qmax=5", "!", "avimux", "!",
                    "filesink", "location=" + avi});
    std::remove(y4m.c_str());
    return run.exit_status == 0 ? "" : "gst-launch-1.0: " + run.err;
}

std::string write_sample_shaped_avi(const std::string& avi) {
    return write_avi("testsrc=size=160x120:rate=25", "8", 25, avi);
}

}  // namespace gstreamer_avi
