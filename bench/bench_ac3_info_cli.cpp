// `convkit ac3-info` against `ffprobe -show_streams` on the same real AC-3
// file, each as a whole process, as a user runs them.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "process_run.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

// Median wall time of `runs` runs of the program; a failed run counts as
// no time at all, so that it cannot pass unseen.
double median_of(int runs, const std::vector<std::string>& argv) {
    const bench::ProcessRun run = bench::median_of(argv, runs);
    if (!run.ok) {
        std::printf("%s failed\n", argv[0].c_str());
        return -1;
    }
    return run.seconds;
}

}  // namespace

int main() {
    if (!testing_support::tool_available("ffmpeg") || !testing_support::tool_available("ffprobe")) {
        std::printf("ffmpeg or ffprobe missing: skipped\n");
        return 0;
    }
    testing_support::TempDir dir;
    const std::string file = dir.file("film.ac3");
    // Ten minutes of 5.1 at 448 kbit/s: a film's track, 33.6 MB.
    testing_support::run_tool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "anoisesrc=r=48000:d=600:a=0.2",
                               "-af", "aformat=channel_layouts=5.1", "-c:a", "ac3", "-b:a", "448k", file});
    const int runs = 20;
    const double convkit = median_of(runs, {CONVKIT_TOOL, "ac3-info", file});
    const double ffprobe = median_of(runs, {"ffprobe", "-v", "error", "-show_streams", file});
    if (convkit < 0 || ffprobe < 0) return 1;
    std::printf("convkit ac3-info: %.2f ms; ffprobe -show_streams: %.2f ms (median of %d, whole process)\n",
                convkit * 1e3, ffprobe * 1e3, runs);
    std::printf("figure ac3_info_vs_ffprobe %.1f x; peer: ffprobe -show_streams %.2f ms, convkit %.2f ms\n",
                ffprobe / convkit, ffprobe * 1e3, convkit * 1e3);
    return 0;
}
