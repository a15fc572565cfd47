// End-credits detection: convkit's reader against the plain fscanf reading of
// the same logs, in one run.
//
//  1. A two-hour film at 25 fps: a log of 180 000 frame lines.
//  2. A log of about 1 GiB, made here and removed afterwards, with the raw
//     fread speed of the same file beside it as the ceiling.
//  3. Peak resident memory of a fresh run of this program that detects on the
//     1 GiB log, beside one that only starts and exits: the difference is
//     what the detection holds (its block table and its read buffer).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "convkit/convkit.h"
#include "process_run.h"
#include "support/credits_fixtures.h"
#include "support/credits_reference.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_of(const std::function<void()>& run, int repeats) {
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        run();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (elapsed < best) best = elapsed;
    }
    return best;
}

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
    const double ours_s = seconds_of([&] { ours = convkit_answer(film_path); }, 7);
    const double theirs_s = seconds_of([&] { theirs = reference_answer(film_path); }, 3);
    std::printf("180 000-line log (%.1f MB): last frame %ld, credits at %ld\n", film_mb, ours.last_frame,
                ours.credits_start);
    std::printf("  convkit   %8.2f ms  %7.0f MB/s\n", ours_s * 1e3, film_mb / ours_s);
    std::printf("  fscanf    %8.2f ms  %7.0f MB/s\n", theirs_s * 1e3, film_mb / theirs_s);
    std::printf("  ratio     %8.1f x\n", theirs_s / ours_s);
    if (!same(ours, theirs)) {
        std::printf("  ANSWERS DIFFER: fscanf gives %ld, %ld\n", theirs.last_frame, theirs.credits_start);
        status = 1;
    }
    std::printf("figure credits_vs_fscanf %.1f x; peer: the fscanf reading %.2f ms, convkit %.2f ms\n",
                theirs_s / ours_s, theirs_s * 1e3, ours_s * 1e3);
    std::filesystem::remove(film_path);

    // 2. About 1 GiB: 25 frames of about 68 bytes make a block.
    const std::string big_path = dir.file("big.log");
    testing_support::write_credits_log_file(big_path, film_of((std::size_t{1} << 30) / (25 * 68)));
    const double big_mb = std::filesystem::file_size(big_path) / 1e6;
    const double raw_s = seconds_of([&] { read_raw(big_path); }, 2);
    const double big_ours_s = seconds_of([&] { ours = convkit_answer(big_path); }, 2);
    const double big_theirs_s = seconds_of([&] { theirs = reference_answer(big_path); }, 1);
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

    // 3. Memory.
    const long idle_kib = fresh_run_peak_kib("--idle", big_path);
    const long detect_kib = fresh_run_peak_kib("--detect", big_path);
    const double table_kib = (ours.last_frame / 25 + 10) * 4 / 1024.0;
    std::printf("peak RSS detecting on the %.0f MB log: %ld KiB; starting only: %ld KiB; difference %ld KiB\n", big_mb,
                detect_kib, idle_kib, detect_kib - idle_kib);
    std::printf("  block table %.0f KiB + read buffer 64 KiB\n", table_kib);
    return status;
}
