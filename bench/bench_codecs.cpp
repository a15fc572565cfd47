// `convkit codecs` as a user runs it, a whole process, against its peer
// `ffmpeg -encoders`, which lists the same libavcodec encoders. Each is run
// 20 times; the medians and their ratio are printed. A run that takes longer
// than 5 s is killed and counts as a hang.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 20;
constexpr double kHangSeconds = 5.0;

// Seconds one run took, or a negative value when it failed or hung.
double run_once(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    for (;;) {
        if (waitpid(child, &status, WNOHANG) == child) break;
        if (std::chrono::duration<double>(Clock::now() - start).count() > kHangSeconds) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// The median of kRuns runs, or a negative value when any run failed or hung.
double median_seconds(const std::vector<std::string>& argv) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const double t = run_once(argv);
        if (t < 0) return t;
        times.push_back(t);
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
    std::printf("convkit codecs          median of %d: %.1f ms (limit 200 ms)\n", kRuns, ours * 1e3);
    std::printf("convkit codecs --graph  median of %d: %.1f ms\n", kRuns, ours_graph * 1e3);
    if (theirs > 0) {
        std::printf("ffmpeg -encoders        median of %d: %.1f ms\n", kRuns, theirs * 1e3);
        std::printf("ratio convkit/ffmpeg: %.2f\n", ours / theirs);
    } else {
        std::printf("ffmpeg -encoders: not available\n");
    }
    return ours < 0.2 ? 0 : 1;
}
