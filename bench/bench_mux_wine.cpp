// combine_avi_ogg of the DLL under Wine against this build's, on the muxer
// benchmarks' film (bench_film.h), whole and split at 30 s. Each build
// muxes it five times each way in one process of its own — this build's
// mux_reference, the win32 build's mux_host under Wine, where the DLL muxes
// with its own engine since Wine has none of the DirectShow filters of the
// muxing graph — and each call is timed inside its process, so that
// Wine's start-up does not count; the median call of each build is compared.
// Both builds' files must be the same bytes. The engine's code is the same
// in both: what the ratio measures is the 32-bit build and Wine's file I/O
// (the DLL's attempt at a DirectShow graph is made by the first call of the
// process only, which learns that Wine has no Ogg multiplexer filter).
//
// Measured on the development machine (86.7 MB of input, warm page cache,
// machine busy with builds): before the DLL remembered its failed graph,
// whole 0.070 s against 0.164 s under Wine, 2.35 times as long; after it,
// 0.069 s against 0.090 s, 1.32 times as long (split 1.43). Once the POSIX
// mux halved, 0.030 s against 0.088 s; with the modules' stack guard seeded
// without a cryptographic provider, one load of each module a call, the
// 512-bit checksum and no crtbegin in the modules, 0.031 s against 0.047 s
// (1.23-1.63, split 1.45-1.78).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_film.h"
#include "timing.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

constexpr int kRounds = 5;

// The median seconds of each kind of case ("whole", "split") in a results
// file of mux_case_runs; empty when a mux failed.
std::map<std::string, double> median_calls(const std::string& results) {
    std::map<std::string, std::vector<double>> calls;
    std::ifstream file(results);
    std::string name;
    int result = 0;
    double seconds = 0;
    while (file >> name >> result >> seconds) {
        if (result != 0 && result != 1) return {};
        calls[name.substr(0, name.find('_'))].push_back(seconds);
    }
    std::map<std::string, double> median;
    for (auto& [kind, each] : calls) median[kind] = bench::median(std::move(each));
    return median;
}

// The compared files of a build's run ("@" the build's label), read
// before its outputs go.
std::vector<testing_support::Bytes> compared_files(const testing_support::TempDir& dir, const std::string& label) {
    std::vector<testing_support::Bytes> files;
    for (const std::string name : {"whole1.@.ogm", "split1.@0.ogm", "split1.@1.ogm"}) {
        std::string file = name;
        file.replace(file.find('@'), 1, label);
        files.push_back(testing_support::read_file(dir.file(file)));
    }
    return files;
}

// Removes a build's outputs, so that the next build's calls write into a
// page cache holding none of them: otherwise the second build meets the
// first one's 870 MB still waiting to be written back, and the kernel's
// throttling of writers, which the first never met.
void remove_outputs(const testing_support::TempDir& dir) {
    for (const std::string& name : testing_support::names_in(dir.path().string(), ".ogm"))
        std::remove(dir.file(name).c_str());
}

}  // namespace

int main() {
    for (const char* tool : {"ffmpeg", "oggenc", "wine"})
        if (!testing_support::tool_available(tool)) {
            std::printf("bench_mux_wine: %s is not installed, skipped\n", tool);
            return 0;
        }
    if (!std::ifstream(CONVKIT_MUX_HOST)) {
        std::printf("bench_mux_wine: no %s (make build-win32), skipped\n", CONVKIT_MUX_HOST);
        return 0;
    }
    testing_support::TempDir dir;
    const std::string avi = dir.file("film.avi"), wav = dir.file("film.wav"), ogg = dir.file("film.ogg");
    if (!bench::make_bench_film(avi, wav, ogg)) {
        std::printf("bench_mux_wine: inputs could not be made\n");
        return 1;
    }
    std::ostringstream cases;
    for (int round = 1; round <= kRounds; ++round) {
        cases << "whole_" << round << "\tfilm.avi\tfilm.ogg\twhole" << round << ".@.ogm\t0\n";
        cases << "split_" << round << "\tfilm.avi\tfilm.ogg\tsplit" << round << ".@.ogm\t30000\n";
    }
    testing_support::write_file(dir.file("cases.tsv"), cases.str());

    const auto posix = testing_support::run_tool({CONVKIT_MUX_REFERENCE, dir.path().string(), "cases.tsv"});
    const auto posix_files = posix.exit_status == 0 ? compared_files(dir, "posix") : std::vector<testing_support::Bytes>{};
    remove_outputs(dir);
    setenv("CONVKIT_WINE_BUILD_DIR", CONVKIT_WINE_BUILD_DIR, 1);
    std::string windows_dir = "Z:" + dir.path().string();
    for (char& c : windows_dir)
        if (c == '/') c = '\\';
    const auto dll = testing_support::run_tool({CONVKIT_WINE_RUN, CONVKIT_MUX_HOST, windows_dir, "cases.tsv"});
    const auto ours = median_calls(dir.file("cases.tsv.posix.results"));
    const auto wine = median_calls(dir.file("cases.tsv.dll.results"));
    if (posix.exit_status != 0 || dll.exit_status != 0 || ours.size() != 2 || wine.size() != 2) {
        std::printf("bench_mux_wine: a mux failed\n%s%s", posix.err.c_str(), dll.err.c_str());
        return 1;
    }
    const bool same = posix_files == compared_files(dir, "dll");
    const double input_mb =
        static_cast<double>(testing_support::read_file(avi).size() + testing_support::read_file(ogg).size()) / 1e6;
    for (const char* kind : {"whole", "split"})
        std::printf("%s mux of %.1f MB: POSIX build %.3f s (%.0f MB/s), DLL under Wine %.3f s (%.0f MB/s), "
                    "Wine takes %.2f times as long\n",
                    kind, input_mb, ours.at(kind), input_mb / ours.at(kind), wine.at(kind), input_mb / wine.at(kind),
                    wine.at(kind) / ours.at(kind));
    std::printf("the DLL's files are %s the POSIX build's\n", same ? "byte for byte" : "NOT");
    std::printf("figure mux_wine_vs_posix %.2f x the POSIX build's time; peer: the POSIX build %.3f s, the DLL under "
                "Wine %.3f s\n",
                wine.at("whole") / ours.at("whole"), ours.at("whole"), wine.at("whole"));
    return same ? 0 : 1;
}
