// The OGM writer on a ~100 MB XVID AVI and its Vorbis track against
// ogmmerge on the same inputs, each the best of three runs on a warm page
// cache, and the floor of any muxer that writes checksummed Ogg pages:
// reading both inputs, writing the output's bytes, and libogg's checksum
// over every page of it.
//
// With arguments AVI OGG OUT it only muxes AVI and OGG into OUT.
#include <ogg/ogg.h>

#include <algorithm>
#include <functional>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "mux/graph/ogg_source.h"
#include "mux/graph/split_plan.h"
#include "mux/graph/write_part.h"
#include "process_run.h"
#include "support/avi_video_input.h"
#include "support/files.h"
#include "support/ogg_table.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

bool mux_files(const std::string& avi, const std::string& ogg, const std::string& out) {
    testing_support::AviVideoInput video(avi);
    if (!video.ok()) return false;
    mux::graph::OggSource source(testing_support::installed_ogg_table());
    if (!source.open(ogg.c_str())) return false;
    std::FILE* file = std::fopen(out.c_str(), "wb");
    if (file == nullptr) return false;
    mux::graph::PartReport report;
    const bool ok = mux::graph::write_part(testing_support::installed_ogg_table(), video, ogg.c_str(),
                                           mux::graph::whole_range(source.streams().size()), file, report);
    if (!ok) std::fprintf(stderr, "%s\n", report.error.c_str());
    return std::fclose(file) == 0 && ok;
}

double seconds_of(const std::function<bool()>& work) {
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        if (!work()) return -1;
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// Reads both inputs, writes a file of the output's size, and checksums
// every page of the output.
bool floor_work(const std::string& avi, const std::string& ogg, const std::string& out, const std::string& copy) {
    const auto a = testing_support::read_file(avi);
    const auto o = testing_support::read_file(ogg);
    auto m = testing_support::read_file(out);
    std::FILE* file = std::fopen(copy.c_str(), "wb");
    if (file == nullptr) return false;
    std::fwrite(m.data(), 1, m.size(), file);
    std::fclose(file);
    std::size_t at = 0;
    while (at + 27 <= m.size()) {
        ogg_page page;
        const std::size_t segments = m[at + 26];
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += m[at + 27 + i];
        page.header = m.data() + at;
        page.header_len = static_cast<long>(27 + segments);
        page.body = m.data() + at + 27 + segments;
        page.body_len = static_cast<long>(body);
        ogg_page_checksum_set(&page);
        at += 27 + segments + body;
    }
    return !a.empty() && !o.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4) return mux_files(argv[1], argv[2], argv[3]) ? 0 : 1;
    for (const char* tool : {"ffmpeg", "oggenc", "ogmmerge"})
        if (!testing_support::tool_available(tool)) {
            std::printf("bench_mux_ogm: %s is not installed, skipped\n", tool);
            return 0;
        }
    testing_support::TempDir dir;
    const std::string avi = dir.file("film.avi"), wav = dir.file("film.wav"), ogg = dir.file("film.ogg");
    const std::string out = dir.file("ours.ogm"), theirs = dir.file("theirs.ogm"), copy = dir.file("copy.ogm");
    auto made = testing_support::run_tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                           "testsrc2=size=1280x720:rate=25", "-t", "60", "-c:v", "mpeg4", "-vtag",
                                           "XVID", "-q:v", "1", avi});
    made = testing_support::run_tool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                      "sine=frequency=440:sample_rate=48000:duration=60", "-ac", "2", wav});
    made = testing_support::run_tool({"oggenc", "-Q", "-q", "6", "-o", ogg, wav});
    if (made.exit_status != 0) {
        std::printf("bench_mux_ogm: inputs could not be made\n");
        return 1;
    }
    const double input_mb =
        static_cast<double>(testing_support::read_file(avi).size() + testing_support::read_file(ogg).size()) / 1e6;
    const double ours = seconds_of([&] { return mux_files(avi, ogg, out); });
    const double peer = seconds_of([&] {
        return bench::run_program({"ogmmerge", "-q", "-o", theirs, avi, ogg}).ok;
    });
    const double floor = seconds_of([&] { return floor_work(avi, ogg, out, copy); });
    if (ours < 0 || peer < 0 || floor < 0) {
        std::printf("bench_mux_ogm: a run failed\n");
        return 1;
    }
    std::printf("mux of %.1f MB: convkit %.3f s (%.0f MB/s), ogmmerge %.3f s (%.0f MB/s), ratio %.2f\n", input_mb,
                ours, input_mb / ours, peer, input_mb / peer, peer / ours);
    std::printf("floor (read inputs, write output, page checksums) %.3f s; mux takes %.2f times the floor\n", floor,
                ours / floor);
    return 0;
}
