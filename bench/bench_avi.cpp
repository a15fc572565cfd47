// convkit's AVI commands against ffprobe on a two-hour file: 180,000 video
// frames at 25 fps with an interleaved audio stream, written as a sparse
// file (real headers and indexes, holes for the frame data).
//
//   avi-info       vs ffprobe -show_streams, and against itself on a
//                  ten-minute file (it reads the headers only)
//   keyframe       vs ffprobe -select_streams v:0 -show_entries packet=pts,flags,size
//   size-to-frame  vs the same
//
// and convkit's peak memory, which should follow the video index (a few
// bytes per frame), not the file. The goals are in bench/goals.
// Usage: bench_avi [CONVKIT]
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "process_run.h"
#include "support/avi_fixtures.h"

namespace {

using bench::median_of;
using bench::ProcessRun;

// A film as a 700 MB XviD rip has it: 25 fps MPEG-4 video with a key frame
// every 250 frames (20 kB) and 3.5 kB frames between, 128 kbit/s MP3 in
// 1152-sample frames at 44.1 kHz, interleaved, one RIFF with idx1.
void write_film(const std::string& path, std::int32_t video_frames) {
    testing_support::AviPlan film;
    testing_support::AviStreamPlan video;
    video.frames = testing_support::frames_with_gop(static_cast<std::size_t>(video_frames), 250, 3500);
    for (std::size_t i = 0; i < video.frames.size(); i += 250) video.frames[i].size = 20000;
    const auto audio_frames = static_cast<std::size_t>(video_frames / 25.0 * 44100 / 1152);
    film.streams = {video, testing_support::mp3_audio(audio_frames, 418)};
    film.sparse = true;
    testing_support::write_avi(path, film);
}

// Prints the comparison and the goal's figure line; false when either failed.
bool compare(const char* what, const char* goal, const ProcessRun& ours, const ProcessRun& peer,
             const char* peer_name) {
    if (!ours.ok || !peer.ok) {
        std::printf("%-34s failed to run (convkit %s, %s %s)\n", what, ours.ok ? "ok" : "failed", peer_name,
                    peer.ok ? "ok" : "failed");
        return false;
    }
    const double ratio = peer.seconds / ours.seconds;
    std::printf("%-34s convkit %8.2f ms   %s %8.2f ms   %6.1fx\n", what, ours.seconds * 1e3, peer_name,
                peer.seconds * 1e3, ratio);
    std::printf("figure %s %.1f x; peer: %s %.2f ms, convkit %.2f ms\n", goal, ratio, peer_name, peer.seconds * 1e3,
                ours.seconds * 1e3);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string convkit =
        argc > 1 ? argv[1] : (std::filesystem::path(argv[0]).parent_path().parent_path() / "convkit").string();
    const std::filesystem::path folder = bench::make_temp_folder("convkit-bench-avi");
    if (folder.empty()) return 1;
    const std::string two_hours = (folder / "two-hours.avi").string();
    const std::string ten_minutes = (folder / "ten-minutes.avi").string();
    const std::int32_t long_frames = 180000, short_frames = 15000;
    // Written by a child of its own: a spawned program's peak resident size
    // starts from its parent's, so the parent must stay small.
    const bool written = bench::child_peak_kib([&] {
        write_film(two_hours, long_frames);
        write_film(ten_minutes, short_frames);
        return 0;
    }) >= 0;
    if (!written) {
        // The child may have left most of a file behind.
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::printf("files: %s (%d frames, %.0f MB, sparse), %s (%d frames)\n", two_hours.c_str(), long_frames,
                std::filesystem::file_size(two_hours) / 1e6, ten_minutes.c_str(), short_frames);

    const std::vector<std::string> packets = {"ffprobe", "-v", "error", "-select_streams", "v:0",
                                              "-show_entries", "packet=pts,flags,size", "-of", "csv"};
    auto with_file = [](std::vector<std::string> argv, const std::string& file) {
        argv.push_back(file);
        return argv;
    };
    bool all_ran = true;

    const std::vector<ProcessRun> info =
        bench::median_runs_in_turn({{convkit, "avi-info", two_hours}, {convkit, "avi-info", ten_minutes}}, 15);
    const ProcessRun streams = median_of({"ffprobe", "-v", "error", "-show_streams", two_hours}, 3);
    if (info.empty()) {
        std::printf("convkit avi-info failed\n");
        return 1;
    }
    const ProcessRun& info_long = info[0];
    const ProcessRun& info_short = info[1];
    all_ran &= compare("avi-info vs ffprobe -show_streams", "avi_info_vs_ffprobe", info_long, streams,
                       "ffprobe -show_streams");
    std::printf("%-34s two hours %.2f ms, ten minutes %.2f ms (%.2fx)\n", "avi-info by file size",
                info_long.seconds * 1e3, info_short.seconds * 1e3, info_long.seconds / info_short.seconds);
    std::printf("figure avi_info_flat %.2f x; peer: convkit avi-info on the ten-minute file, %.2f ms against %.2f ms\n",
                info_long.seconds / info_short.seconds, info_short.seconds * 1e3, info_long.seconds * 1e3);

    const ProcessRun dump = median_of(with_file(packets, two_hours), 2);
    const ProcessRun keyframe = median_of({convkit, "keyframe", two_hours, "3600"}, 5);
    all_ran &= compare("keyframe vs ffprobe packets", "keyframe_vs_ffprobe", keyframe, dump, "ffprobe packet dump");
    // 700 MiB with 128 kbit/s audio runs out about 1:55 into the film: the
    // walk visits some 173,000 of the 180,000 frames.
    const ProcessRun budget = median_of({convkit, "size-to-frame", two_hours, "700MiB", "128"}, 5);
    all_ran &= compare("size-to-frame vs ffprobe packets", "size_budget_vs_ffprobe", budget, dump,
                       "ffprobe packet dump");

    const ProcessRun keyframe_short = median_of({convkit, "keyframe", ten_minutes, "300"}, 3);
    const double per_frame = (keyframe.peak_kib - keyframe_short.peak_kib) * 1024.0 /
                             (long_frames - short_frames);
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("%-34s convkit keyframe %ld KiB (two hours), %ld KiB (ten minutes): %.1f bytes per video frame;\n"
                "%-34s size-to-frame %ld KiB, avi-info %ld KiB, ffprobe packets %ld KiB"
                " (floor: this program's %ld KiB)\n",
                "peak memory", keyframe.peak_kib, keyframe_short.peak_kib, per_frame, "", budget.peak_kib,
                info_long.peak_kib, dump.peak_kib, self.ru_maxrss);
    if (keyframe.ok && keyframe_short.ok)
        std::printf("figure avi_memory_per_frame %.1f bytes; peer: ffprobe's packet dump peaks at %ld KiB, convkit at "
                    "%ld KiB\n",
                    per_frame, dump.peak_kib, keyframe.peak_kib);

    std::filesystem::remove_all(folder);
    return all_ran ? 0 : 1;
}
