// `convkit codecs` as a user runs it, a whole process, against its peer
// `ffmpeg -encoders`, which lists the same libavcodec encoders. Each is run
// 20 times; the medians and their ratio are printed. A run that takes longer
// than 5 s is killed and counts as a hang.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "process_run.h"

namespace {

constexpr int kRuns = 20;
constexpr double kHangSeconds = 5.0;

// The median of kRuns runs, or a negative value when any run failed or hung.
double median_seconds(const std::vector<std::string>& argv) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const bench::ProcessRun run = bench::run_program(argv, kHangSeconds);
        if (run.timed_out) return -2;
        if (!run.ok) return -1;
        times.push_back(run.seconds);
    }
    std::sort(times.begin(), times.end());
    return times[kRuns / 2];
}

}  // namespace

int main() {
    const std::vector<std::string> convkit = {CONVKIT_TOOL, "codecs"};
    const std::vector<std::string> graph = {CONVKIT_TOOL, "codecs", "--graph"};
    const std::vector<std::string> peer = {"ffmpeg", "-hide_banner", "-encoders"};
    const double ours = median_seconds(convkit);
    const double ours_graph = median_seconds(graph);
    const double theirs = median_seconds(peer);
    if (ours < 0 || ours_graph < 0) {
        std::printf("convkit codecs %s\n", ours == -2 || ours_graph == -2 ? "hung (killed after 5 s)" : "failed");
        return 1;
    }
    std::printf("convkit codecs          median of %d: %.1f ms\n", kRuns, ours * 1e3);
    std::printf("convkit codecs --graph  median of %d: %.1f ms\n", kRuns, ours_graph * 1e3);
    if (theirs > 0) {
        std::printf("ffmpeg -encoders        median of %d: %.1f ms\n", kRuns, theirs * 1e3);
        std::printf("figure codecs_ms %.1f ms; peer: ffmpeg -encoders %.1f ms (convkit takes %.2fx its time)\n",
                    ours * 1e3, theirs * 1e3, ours / theirs);
    } else {
        std::printf("figure codecs_ms %.1f ms; peer: ffmpeg -encoders not available\n", ours * 1e3);
    }
    return 0;
}
