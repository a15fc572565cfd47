// convkit info against ffprobe -count_packets -show_streams, the peer that
// gives the same figures (each stream's packets, duration, rate, size), on
//   a two-hour AVI: 180,000 video frames at 25 fps and interleaved MP3,
//     written as a sparse file (real headers and index, holes for the data);
//   twenty minutes of Ogg Vorbis as ffmpeg writes it.
// convkit reads the AVI's index and the Ogg pages' headers; ffprobe demuxes
// every packet. Usage: bench_info [CONVKIT]
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "process_run.h"
#include "support/avi_fixtures.h"

namespace {

using bench::median_of;
using bench::ProcessRun;

// Prints the comparison and the goal's figure line (bench/goals).
void compare(const char* what, const char* goal, const ProcessRun& ours, const ProcessRun& peer) {
    if (!ours.ok || !peer.ok) {
        std::printf("%-28s failed to run (convkit %s, ffprobe %s)\n", what, ours.ok ? "ok" : "failed",
                    peer.ok ? "ok" : "failed");
        return;
    }
    std::printf("%-28s convkit %8.2f ms %6ld KiB   ffprobe %8.2f ms %6ld KiB   %6.1fx faster\n", what,
                ours.seconds * 1e3, ours.peak_kib, peer.seconds * 1e3, peer.peak_kib, peer.seconds / ours.seconds);
    std::printf("figure %s %.1f x; peer: ffprobe %.2f ms, convkit %.2f ms\n", goal, peer.seconds / ours.seconds,
                peer.seconds * 1e3, ours.seconds * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string convkit =
        argc > 1 ? argv[1] : (std::filesystem::path(argv[0]).parent_path().parent_path() / "convkit").string();
    const std::filesystem::path folder = bench::make_temp_folder("convkit-bench-info");
    if (folder.empty()) return 1;
    const std::string avi = (folder / "film.avi").string(), ogg = (folder / "music.ogg").string();
    const bool written = bench::child_peak_kib([&] {
        testing_support::AviPlan film;
        testing_support::AviStreamPlan video;
        video.frames = testing_support::frames_with_gop(180000, 250, 3500);
        film.streams = {video, testing_support::mp3_audio(275625, 418)};
        film.sparse = true;
        testing_support::write_avi(avi, film);
        return 0;
    }) >= 0;
    const ProcessRun encoded = bench::run_program({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                                   "sine=frequency=440:duration=1200", "-c:a", "libvorbis", "-q:a",
                                                   "0", ogg});
    if (!written || !encoded.ok) {
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::printf("files: %s (two hours, %.0f MB, sparse), %s (twenty minutes, %.1f MB)\n", avi.c_str(),
                std::filesystem::file_size(avi) / 1e6, ogg.c_str(), std::filesystem::file_size(ogg) / 1e6);
    struct Case {
        const char* what;
        const char* goal;
        std::string file;
    };
    for (const Case& c : {Case{"info, two-hour AVI", "info_avi_vs_ffprobe", avi},
                          Case{"info, 20 min Ogg Vorbis", "info_ogg_vs_ffprobe", ogg}}) {
        const std::string& file = c.file;
        const ProcessRun ours = median_of({convkit, "--json", "info", file}, 5);
        const ProcessRun peer = median_of({"ffprobe", "-v", "error", "-count_packets", "-show_streams", file}, 3);
        compare(c.what, c.goal, ours, peer);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
