// End-credits detection: convkit's reader against the plain fscanf reading of
// the same logs, and the tool against wc -l, the read limit, in one run.
//
//  1. A two-hour film at 25 fps: a log of 180 000 frame lines.
//  2. A log of about 1 GiB, made here and removed afterwards, with the raw
//     fread speed of the same file beside it as the ceiling.
//  3. The encoders' first-pass logs of the same two-hour film (x264's and
//     Xvid's layouts, frames of x264's written in coding order), read by their
//     readers, beside the statistics log's reader.
//  4. Peak resident memory of a fresh run of this program that detects on the
//     1 GiB log, beside one that only starts and exits: the difference is
//     what the detection holds (its block table, its readers' buffers and
//     the frames of the stretches read ahead).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "convkit/convkit.h"
#include "credits/any_log.h"
#include "process_run.h"
#include "timing.h"
#include "support/credits_fixtures.h"
#include "support/credits_reference.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

// A film of `blocks` blocks: a body whose values wander, then 8 minutes of
// dark credits.
testing_support::CreditsFilm film_of(std::size_t blocks) {
    testing_support::CreditsFilm film;
    std::uint32_t state = 12345;
    for (std::size_t b = 0; b < blocks; ++b) {
        state = state * 1664525u + 1013904223u;
        const bool credits = b + 480 >= blocks;
        film.blocks.push_back(credits ? 90 + static_cast<std::int32_t>(state >> 28)
                                      : 600 + static_cast<std::int32_t>(state >> 23) % 900);
    }
    film.tail_frames = 12;
    film.tail_statistic = 80;
    return film;
}

struct Answer {
    long last_frame = -1;
    long credits_start = -1;
};

Answer convkit_answer(const std::string& path) {
    Answer answer;
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    get_endcredits_pos(name.data(), &answer.credits_start, &answer.last_frame, 11, 0);
    return answer;
}

Answer reference_answer(const std::string& path) {
    const auto reference = testing_support::reference_end_credits(path, 11);
    return {reference.last_frame, reference.credits_start};
}

void read_raw(const std::string& path) {
    static char buffer[64 * 1024];
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return;
    while (std::fread(buffer, 1, sizeof buffer, file) == sizeof buffer) {
    }
    std::fclose(file);
}

// Peak resident set, in KiB, of a fresh run of this program with `argument`
// (and the log's name): one that only starts, or one that detects.
long fresh_run_peak_kib(const char* argument, const std::string& path) {
    return bench::child_peak_kib([&] {
        execl("/proc/self/exe", "bench_credits", argument, path.c_str(), static_cast<char*>(nullptr));
        return 127;
    });
}

// The film's frames as an encoder's first pass writes them: x264 in coding
// order (each P frame before the two B frames it follows), or Xvid's stats.
void write_encoder_log(const std::string& path, const testing_support::CreditsFilm& film, bool x264) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fputs(x264 ? "#options: 1920x1080 fps=25/1 timebase=1/25 bitdepth=8 cabac=1 ref=3\n"
                    : "# ffmpeg 2-pass log file, using xvid codec\n# Do not modify. libxvidcore version: 1.3.7\n\n",
               file);
    const auto value_of = [&](std::size_t frame) { return film.blocks[std::min(frame / 25, film.blocks.size() - 1)]; };
    const std::size_t frames = film.blocks.size() * 25;
    for (std::size_t group = 0; group < frames; group += 3) {
        for (std::size_t k : {std::size_t{2}, std::size_t{0}, std::size_t{1}}) {
            const std::size_t frame = group + k;
            if (frame >= frames) continue;
            const long bits = value_of(frame) * 100L;
            if (x264)
                std::fprintf(file,
                             "in:%zu out:%zu type:%c dur:2 cpbdur:2 q:24.53 aq:23.71 tex:%ld mv:%ld misc:412 "
                             "imb:40 pmb:3000 smb:4000 d:- ref:0 ;\n",
                             frame, group + (k + 1) % 3, k == 2 ? 'P' : 'B', bits, bits / 9);
            else
                std::fprintf(file, "%c 4 40 3000 4000 %ld 412\n", k == 2 ? 'p' : 'b', bits / 8);
        }
    }
    std::fclose(file);
}

bool same(const Answer& a, const Answer& b) {
    return a.last_frame == b.last_frame && a.credits_start == b.credits_start;
}

}  // namespace

int main(int argc, char** argv) {
    // The fresh runs that measure memory (3. below).
    if (argc == 3 && std::string(argv[1]) == "--idle") return 0;
    if (argc == 3 && std::string(argv[1]) == "--detect") return convkit_answer(argv[2]).last_frame >= 0 ? 0 : 1;

    testing_support::TempDir dir;
    int status = 0;

    // 1. The two-hour film.
    const std::string film_path = dir.file("two-hours.log");
    testing_support::write_credits_log_file(film_path, film_of(180000 / 25));
    const double film_mb = std::filesystem::file_size(film_path) / 1e6;
    Answer ours, theirs;
    const double ours_s = bench::median_seconds([&] { ours = convkit_answer(film_path); }, 7);
    const double theirs_s = bench::median_seconds([&] { theirs = reference_answer(film_path); }, 3);
    std::printf("180 000-line log (%.1f MB): last frame %ld, credits at %ld\n", film_mb, ours.last_frame,
                ours.credits_start);
    std::printf("  convkit   %8.2f ms  %7.0f MB/s\n", ours_s * 1e3, film_mb / ours_s);
    std::printf("  fscanf    %8.2f ms  %7.0f MB/s\n", theirs_s * 1e3, film_mb / theirs_s);
    std::printf("  ratio     %8.1f x\n", theirs_s / ours_s);
    if (!same(ours, theirs)) {
        std::printf("  ANSWERS DIFFER: fscanf gives %ld, %ld\n", theirs.last_frame, theirs.credits_start);
        status = 1;
    }
    // The read limit of any reader of the log: wc -l counts its lines at
    // memory speed. Both are whole processes, so convkit's start-up counts.
    // Beside them the tool's start-up alone (its help: the libraries
    // loaded, nothing read), the part of its time that no detection decides.
    const auto processes = bench::median_runs_in_turn(
        {{CONVKIT_TOOL, "credits", film_path}, {"wc", "-l", film_path}, {CONVKIT_TOOL, "--help"}}, 15);
    if (processes.size() == 3) {
        std::printf("  convkit credits %6.2f ms, wc -l %6.2f ms (whole processes): %.2f x\n",
                    processes[0].seconds * 1e3, processes[1].seconds * 1e3, processes[0].seconds / processes[1].seconds);
        std::printf("  convkit --help  %6.2f ms (start-up alone): %.2f x wc -l's time\n", processes[2].seconds * 1e3,
                    processes[2].seconds / processes[1].seconds);
        std::printf("figure credits_vs_wc %.2f x wc -l's time; peer: wc -l %.2f ms, convkit credits %.2f ms\n",
                    processes[0].seconds / processes[1].seconds, processes[1].seconds * 1e3, processes[0].seconds * 1e3);
    } else {
        std::printf("  convkit credits or wc -l failed\n");
        status = 1;
    }
    std::filesystem::remove(film_path);

    // 2. About 1 GiB: 25 frames of about 68 bytes make a block.
    const std::string big_path = dir.file("big.log");
    testing_support::write_credits_log_file(big_path, film_of((std::size_t{1} << 30) / (25 * 68)));
    const double big_mb = std::filesystem::file_size(big_path) / 1e6;
    const double raw_s = bench::median_seconds([&] { read_raw(big_path); }, 2);
    const double big_ours_s = bench::median_seconds([&] { ours = convkit_answer(big_path); }, 2);
    const double big_theirs_s = bench::median_seconds([&] { theirs = reference_answer(big_path); }, 1);
    std::printf("%.0f MB log (in the page cache): last frame %ld, credits at %ld\n", big_mb, ours.last_frame,
                ours.credits_start);
    std::printf("  raw fread %8.2f s   %7.0f MB/s\n", raw_s, big_mb / raw_s);
    std::printf("  convkit   %8.2f s   %7.0f MB/s\n", big_ours_s, big_mb / big_ours_s);
    std::printf("  fscanf    %8.2f s   %7.0f MB/s\n", big_theirs_s, big_mb / big_theirs_s);
    std::printf("  ratio     %8.1f x\n", big_theirs_s / big_ours_s);
    if (!same(ours, theirs)) {
        std::printf("  ANSWERS DIFFER: fscanf gives %ld, %ld\n", theirs.last_frame, theirs.credits_start);
        status = 1;
    }

    // 3. The encoders' logs of the two-hour film, beside the statistics log's reader.
    for (const bool x264 : {true, false}) {
        const std::string path = dir.file(x264 ? "two-hours.x264.log" : "two-hours.xvid.log");
        write_encoder_log(path, film_of(180000 / 25), x264);
        const double mb = std::filesystem::file_size(path) / 1e6;
        credits::BlockTable table;
        std::optional<credits::LogDetection> found;
        const double reader_s =
            bench::median_seconds([&] { found = credits::detect_end_credits_in_any_log(path.c_str(), 11, table); }, 5);
        std::printf("two-hour %s log (%.1f MB): %s, last frame %d, credits at %d\n", x264 ? "x264" : "Xvid", mb,
                    found ? credits::log_kind_name(found->kind) : "not read", found ? found->detection.last_frame : -1,
                    found ? found->detection.credits_start : -1);
        std::printf("  reader    %8.2f ms  %7.0f MB/s  %6.0f k frames/s (the statistics log: %.0f k frames/s)\n",
                    reader_s * 1e3, mb / reader_s, 180.0 / reader_s, 180.0 / ours_s);
        std::filesystem::remove(path);
    }

    // 4. Memory.
    const long idle_kib = fresh_run_peak_kib("--idle", big_path);
    const long detect_kib = fresh_run_peak_kib("--detect", big_path);
    const double table_kib = (ours.last_frame / 25 + 10) * 4 / 1024.0;
    std::printf("peak RSS detecting on the %.0f MB log: %ld KiB; starting only: %ld KiB; difference %ld KiB\n", big_mb,
                detect_kib, idle_kib, detect_kib - idle_kib);
    // Five readers of 100 KiB (buffer and masks), sixteen stretches' frames of 73 KiB.
    std::printf("  block table %.0f KiB + readers and stretches about 1670 KiB\n", table_kib);
    return status;
}
