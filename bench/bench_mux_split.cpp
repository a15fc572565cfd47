// A size split against a whole mux and against ogmsplit, on a ~100 MB XVID
// AVI and its Vorbis track, each the best of five runs on a warm page
// cache: convkit's engine writing the whole file and writing parts of at
// most a quarter of it (planned from the index, read once), ogmmerge
// writing the whole file and ogmsplit cutting it to the same size. Then
// how near each comes to the size: the largest part against it, and all
// parts together against the whole file.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "mux/graph/author_ogm.h"
#include "platform/module_loader.h"
#include "process_run.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Work {
    std::function<void()> clear;  // off the clock: the outputs of the run before
    std::function<bool()> run;
};

std::vector<double> best_seconds(const std::vector<Work>& works) {
    std::vector<double> best(works.size(), 1e30);
    for (int run = 0; run < 5; ++run)
        for (std::size_t w = 0; w < works.size(); ++w) {
            works[w].clear();
            const auto start = Clock::now();
            if (!works[w].run()) return {};
            best[w] = std::min(best[w], std::chrono::duration<double>(Clock::now() - start).count());
        }
    return best;
}

bool author(const std::string& avi, const std::string& ogg, const std::string& out, std::uint64_t size) {
    mux::graph::AuthorJob job;
    job.avi = avi;
    job.ogg = ogg;
    job.out = out;
    if (size > 0) {
        job.split.kind = mux::graph::SplitRequest::Kind::size;
        job.split.size = size;
    }
    mux::graph::AuthorResult result;
    return mux::graph::author_ogm(platform::default_module_loader(), job, result);
}

// The sizes of the files in `folder` whose names begin with `prefix`, by name.
std::vector<std::uint64_t> part_sizes(const std::string& folder, const std::string& prefix) {
    std::vector<std::pair<std::string, std::uint64_t>> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) found.emplace_back(name, entry.file_size());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::uint64_t> sizes;
    for (const auto& f : found) sizes.push_back(f.second);
    return sizes;
}

void remove_parts(const std::string& folder, const std::string& prefix) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) std::filesystem::remove(entry.path());
}

void print_parts(const char* who, const std::vector<std::uint64_t>& sizes, std::uint64_t size, std::uint64_t whole) {
    std::uint64_t total = 0, largest = 0;
    std::printf("%s: %zu parts (", who, sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::printf("%s%.2f", i ? " " : "", static_cast<double>(sizes[i]) / 1e6);
        total += sizes[i];
        largest = std::max(largest, sizes[i]);
    }
    std::printf(" MB); the largest %+.2f %% of the size, all together %+.2f %% of the whole file\n",
                100.0 * (static_cast<double>(largest) / static_cast<double>(size) - 1),
                100.0 * (static_cast<double>(total) / static_cast<double>(whole) - 1));
}

}  // namespace

int main() {
    for (const char* tool : {"ffmpeg", "oggenc", "ogmmerge", "ogmsplit"})
        if (!testing_support::tool_available(tool)) {
            std::printf("bench_mux_split: %s is not installed, skipped\n", tool);
            return 0;
        }
    testing_support::TempDir dir;
    const std::string folder = dir.path().string();
    const std::string avi = dir.file("film.avi"), wav = dir.file("film.wav"), ogg = dir.file("film.ogg");
    const std::string whole = dir.file("whole.ogm"), ours = dir.file("ours.ogm"), theirs = dir.file("theirs.ogm");
    // A key frame every second, as a DVD rip's encode has them about.
    auto made = testing_support::run_tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                           "testsrc2=size=1280x720:rate=25", "-t", "60", "-c:v", "mpeg4", "-vtag",
                                           "XVID", "-q:v", "1", "-g", "25", avi});
    made = testing_support::run_tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                      "sine=frequency=440:sample_rate=48000:duration=60", "-ac", "2", wav});
    made = testing_support::run_tool({"oggenc", "-Q", "-q", "6", "-o", ogg, wav});
    if (made.exit_status != 0 || !author(avi, ogg, whole, 0) ||
        !bench::run_program({"ogmmerge", "-q", "-o", theirs, avi, ogg}).ok) {
        std::printf("bench_mux_split: inputs could not be made\n");
        return 1;
    }
    const std::uint64_t whole_bytes = testing_support::read_file(whole).size();
    const std::uint64_t size = whole_bytes / 4;
    const std::uint64_t their_size = size / (1024 * 1024);  // ogmsplit takes MiB
    const std::vector<double> best = best_seconds({
        {[&] { std::filesystem::remove(whole); }, [&] { return author(avi, ogg, whole, 0); }},
        {[&] { remove_parts(folder, "ours"); }, [&] { return author(avi, ogg, ours, size); }},
        {[&] { std::filesystem::remove(theirs); },
         [&] { return bench::run_program({"ogmmerge", "-q", "-o", theirs, avi, ogg}).ok; }},
        {[&] { remove_parts(folder, "split"); },
         [&] {
             return bench::run_program({"ogmsplit", "-s", std::to_string(their_size), "-o", dir.file("split.ogm"),
                                        theirs})
                 .ok;
         }},
    });
    if (best.empty()) {
        std::printf("bench_mux_split: a run failed\n");
        return 1;
    }
    std::printf("whole mux %.3f s, split to %.1f MB %.3f s: the split takes %.2f times the whole mux\n", best[0],
                static_cast<double>(size) / 1e6, best[1], best[1] / best[0]);
    std::printf("ogmmerge %.3f s, then ogmsplit -s %llu %.3f s: ogmmerge + ogmsplit take %.2f times convkit's split\n",
                best[2], static_cast<unsigned long long>(their_size), best[3], (best[2] + best[3]) / best[1]);
    print_parts("convkit", part_sizes(folder, "ours"), size, whole_bytes);
    print_parts("ogmsplit", part_sizes(folder, "split"), their_size * 1024 * 1024,
                testing_support::read_file(theirs).size());
    return 0;
}
