// AddWaveHeaderToAc3 on a 1 GiB AC-3 source (probed, then copied) against
// `cp` of the same file to the same disk; its goal is in bench/goals.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "convkit/convkit.h"
#include "process_run.h"
#include "timing.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

// Builds a large AC-3 source by repeating a short encoded piece, then times two ways of writing it
// to a new file in the same temporary folder. The medians come back in the order the two runs are
// listed, cp first, and their ratio is the printed figure. Missing tools end the program with 0,
// while a failed run or a wrong output size ends it with 1.
int main() {
    if (!testing_support::tool_available("ffmpeg") || !testing_support::tool_available("cp")) {
        std::printf("ffmpeg or cp missing: skipped\n");
        return 0;
    }
    testing_support::TempDir dir;
    const std::string piece = dir.file("piece.ac3"), source = dir.file("source.ac3");
    testing_support::run_tool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "anoisesrc=r=48000:d=60:a=0.2",
                               "-af", "aformat=channel_layouts=5.1", "-c:a", "ac3", "-b:a", "640k", piece});
    {
        // Whole syncframes repeated up to 1 GiB: still one clean stream.
        const testing_support::Bytes bytes = testing_support::read_file(piece);
        std::FILE* out = std::fopen(source.c_str(), "wb");
        // Only whole pieces are written, so the source ends at or just past 1 GiB: a minute at 640
        // kbit/s is about 4.8 MB, which takes 224 copies.
        for (std::size_t written = 0; written < (1u << 30); written += bytes.size())
            std::fwrite(bytes.data(), 1, bytes.size(), out);
        // Closing flushes the last buffered bytes, which must be on file before the runs open it
        // by name.
        std::fclose(out);
    }
    const std::string by_cp = dir.file("cp.ac3"), by_convkit = dir.file("convkit.wav");
    const std::vector<double> median = bench::median_seconds_in_turn(
        {
            {[&] { std::filesystem::remove(by_cp); }, [&] { return bench::run_program({"cp", source, by_cp}).ok; }},
            {[&] { std::filesystem::remove(by_convkit); },
             [&] {
                 AddWaveHeaderToAc3(testing_support::CName(source), testing_support::CName(by_convkit), nullptr);
                 return true;
             }},
        },
        3);
    if (median.empty()) {
        std::printf("a run failed\n");
        return 1;
    }
    const double cp = median[0], convkit = median[1];
    const double size = static_cast<double>(std::filesystem::file_size(source));
    // The timed lambda returns true whatever the call did, so this check is what rejects a short
    // output.
    if (std::filesystem::file_size(by_convkit) != size + 48) {
        std::printf("unexpected output size\n");
        return 1;
    }
    std::printf("AddWaveHeaderToAc3, %.2f GiB: %.3f s (%.2f GB/s); cp: %.3f s (%.2f GB/s) (median of 3)\n",
                size / (1 << 30), convkit, size / convkit / 1e9, cp, size / cp / 1e9);
    // Below 1 means convkit took less time than cp.
    std::printf("figure wave_wrap_vs_cp %.2f x cp's time; peer: cp %.3f s, convkit %.3f s\n", convkit / cp, cp, convkit);
    return 0;
}
