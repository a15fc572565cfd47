// A size split against a whole mux and against ogmsplit, on a ~100 MB XVID
// AVI and its Vorbis track, each the median of five runs on a warm page
// cache: convkit's engine writing the whole file and writing parts of at
// most a quarter of it (planned from the index, read once), ogmmerge
// writing the whole file and ogmsplit cutting it to the same size in
// bytes. Then how near each comes to the size: the largest part against
// it, and all parts together against the whole file.
//
// Then the peak resident size and the time of a process that muxes a
// two-hour film (sparse AVI frames, 8 kHz Vorbis) whole and one that
// splits it in quarters: the split's plan (a few words a key frame and a
// page of audio) and its part outputs must cost next to nothing beside the
// AVI's index, which both hold.
//
// With arguments --peak AVI OGG OUT SIZE it only muxes AVI and OGG into
// OUT (whole when SIZE is 0, else split to parts of at most SIZE bytes)
// and prints its own peak resident size in KiB.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_film.h"
#include "mux/author/author_ogm.h"
#include "platform/module_loader.h"
#include "process_run.h"
#include "timing.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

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

// Prints the parts' sizes, how far the largest misses `size` and how much
// larger they are together than `whole`; gives the latter, in percent.
double print_parts(const char* who, const std::vector<std::uint64_t>& sizes, std::uint64_t size, std::uint64_t whole) {
    std::uint64_t total = 0, largest = 0;
    std::printf("%s: %zu parts (", who, sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::printf("%s%.2f", i ? " " : "", static_cast<double>(sizes[i]) / 1e6);
        total += sizes[i];
        largest = std::max(largest, sizes[i]);
    }
    const double overhead = 100.0 * (static_cast<double>(total) / static_cast<double>(whole) - 1);
    std::printf(" MB); the largest %+.2f %% of the size, all together %+.2f %% of the whole file\n",
                100.0 * (static_cast<double>(largest) / static_cast<double>(size) - 1), overhead);
    return overhead;
}

struct PeakRun {
    long peak_kib = -1;
    double seconds = 0;
};

// This program muxing the film in a process of its own, whole (`size` 0)
// or in parts of at most `size` bytes: its peak resident size and time.
PeakRun peak_run(const std::string& avi, const std::string& ogg, const std::string& out, std::uint64_t size) {
    const auto start = Clock::now();
    const auto run = testing_support::run_tool({"/proc/self/exe", "--peak", avi, ogg, out, std::to_string(size)});
    PeakRun result;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (run.exit_status == 0) result.peak_kib = std::atol(run.out.c_str());
    return result;
}

// The two-hour film muxed whole and split in quarters: prints both peaks
// and times and the memory goal's figure; false when a run failed.
bool long_film(const testing_support::TempDir& dir) {
    const std::string folder = dir.path().string();
    const std::string avi = dir.file("long.avi"), ogg = dir.file("long.ogg"), whole = dir.file("long-whole.ogm");
    if (!bench::make_long_film(120, 120, avi, dir.file("long.wav"), ogg)) return false;
    const PeakRun one = peak_run(avi, ogg, whole, 0);
    const std::uint64_t size = one.peak_kib > 0 ? std::filesystem::file_size(whole) / 4 + 1 : 0;
    std::filesystem::remove(whole);
    if (size == 0) return false;
    const PeakRun parts = peak_run(avi, ogg, dir.file("long-part.ogm"), size);
    const std::size_t count = part_sizes(folder, "long-part").size();
    remove_parts(folder, "long-part");
    std::filesystem::remove(avi);
    std::filesystem::remove(ogg);
    if (parts.peak_kib <= 0) return false;
    std::printf("two-hour film: whole mux %ld KiB in %.2f s, split in %zu parts of at most %.1f MB %ld KiB in %.2f s "
                "(%.2f times the memory, %.2f times the time)\n",
                one.peak_kib, one.seconds, count, static_cast<double>(size) / 1e6, parts.peak_kib, parts.seconds,
                static_cast<double>(parts.peak_kib) / static_cast<double>(one.peak_kib), parts.seconds / one.seconds);
    std::printf("figure mux_split_memory %.3f x; peer: the whole mux of the two-hour film, %ld KiB, against %ld KiB\n",
                static_cast<double>(parts.peak_kib) / static_cast<double>(one.peak_kib), one.peak_kib, parts.peak_kib);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--peak") {
        if (!author(argv[2], argv[3], argv[4], std::strtoull(argv[5], nullptr, 10))) return 1;
        std::printf("%ld\n", bench::own_peak_kib());
        return 0;
    }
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
    const std::uint64_t whole_bytes = std::filesystem::file_size(whole);
    const std::uint64_t size = whole_bytes / 4;
    const std::vector<double> median = bench::median_seconds_in_turn({
        {[&] { std::filesystem::remove(whole); }, [&] { return author(avi, ogg, whole, 0); }},
        {[&] { remove_parts(folder, "ours"); }, [&] { return author(avi, ogg, ours, size); }},
        {[&] { std::filesystem::remove(theirs); },
         [&] { return bench::run_program({"ogmmerge", "-q", "-o", theirs, avi, ogg}).ok; }},
        {[&] { remove_parts(folder, "split"); },
         [&] {
             // "B": the size in bytes, not MiB.
             return bench::run_program({"ogmsplit", "-s", std::to_string(size) + "B", "-o", dir.file("split.ogm"),
                                        theirs})
                 .ok;
         }},
    }, 5);
    if (median.empty()) {
        std::printf("bench_mux_split: a run failed\n");
        return 1;
    }
    std::printf("whole mux %.3f s, split to %.1f MB %.3f s: the split takes %.2f times the whole mux\n", median[0],
                static_cast<double>(size) / 1e6, median[1], median[1] / median[0]);
    std::printf("ogmmerge %.3f s, then ogmsplit -s %lluB %.3f s: ogmmerge + ogmsplit take %.2f times convkit's split\n",
                median[2], static_cast<unsigned long long>(size), median[3], (median[2] + median[3]) / median[1]);
    const double ours_over = print_parts("convkit", part_sizes(folder, "ours"), size, whole_bytes);
    const double theirs_over =
        print_parts("ogmsplit", part_sizes(folder, "split"), size, std::filesystem::file_size(theirs));
    std::printf("figure mux_split_vs_whole %.2f x the whole mux; peer: the whole mux %.3f s, ogmmerge + ogmsplit "
                "%.3f s, convkit's split %.3f s\n",
                median[1] / median[0], median[0], median[2] + median[3], median[1]);
    std::printf("figure mux_split_overhead %.2f %% over the whole file; peer: ogmsplit's parts %+.2f %% over "
                "ogmmerge's whole file\n",
                ours_over, theirs_over);
    for (const std::string& file : {whole, ours, theirs, avi, ogg, wav}) std::filesystem::remove(file);
    remove_parts(folder, "ours");
    remove_parts(folder, "split");
    if (!long_film(dir)) {
        std::printf("bench_mux_split: the two-hour film could not be muxed\n");
        return 1;
    }
    return 0;
}
