// combine_avi_ogg against ogmmerge on the same inputs and against cat of
// the inputs into a file (the floor of any muxer that reads each input
// once and writes as much), each the median of its runs taken in turn on a
// warm page cache: a ~100 MB XVID AVI and its Vorbis track; a long film of
// small frames (24 minutes of 160x120 video, 36,000 packets), where the
// cost per packet counts more than the cost per byte; and a three-hour
// film (sparse AVI frames, 8 kHz Vorbis), where whatever grows with the
// film shows.
//
// Then the peak resident size of a process that muxes a ten-minute and a
// three-hour film (the output thrown away), and a three-hour film with ten
// minutes of audio: the interleaving queues are bounded, so only the AVI's
// index (16 bytes a frame) may grow with the film.
//
// With arguments AVI OGG OUT it only muxes AVI and OGG into OUT; with
// --peak after them it then prints its own peak resident size in KiB; with
// AVI OGG --compare it measures those files alone beside ogmmerge and cat.
#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_film.h"
#include "convkit/convkit.h"
#include "process_run.h"
#include "timing.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

bool mux_files(std::string avi, std::string ogg, std::string out) {
    return combine_avi_ogg(avi.data(), ogg.data(), out.data(), 0) == 0;
}

// One piece of work, the file it writes removed off the clock before each
// run.
bench::TimedWork writing(const std::string& output, std::function<bool()> run) {
    return {[output] { std::remove(output.c_str()); }, std::move(run)};
}

// What `cat AVI OGG > COPY` does: both inputs read in blocks of 1 MiB and
// written out, the floor of any muxer that reads each input once.
bool cat_work(const std::string& avi, const std::string& ogg, const std::string& copy) {
    std::FILE* out = std::fopen(copy.c_str(), "wb");
    if (out == nullptr) return false;
    std::vector<char> block(1 << 20);
    bool ok = true;
    for (const std::string& path : {avi, ogg}) {
        std::FILE* in = std::fopen(path.c_str(), "rb");
        if (in == nullptr) {
            ok = false;
            break;
        }
        std::size_t count;
        while ((count = std::fread(block.data(), 1, block.size(), in)) > 0)
            ok = ok && std::fwrite(block.data(), 1, count, out) == count;
        ok = ok && !std::ferror(in);
        std::fclose(in);
    }
    return std::fclose(out) == 0 && ok;
}

// The peak resident size, in KiB, of this program muxing the film into
// /dev/null in a process of its own; -1 when it fails.
long film_peak_kib(const testing_support::TempDir& dir, int minutes, int audio_minutes) {
    const std::string avi = dir.file("long.avi"), ogg = dir.file("long.ogg");
    if (!bench::make_long_film(minutes, audio_minutes, avi, dir.file("tone.wav"), ogg)) return -1;
    const auto run = testing_support::run_tool({"/proc/self/exe", avi, ogg, "/dev/null", "--peak"});
    std::remove(avi.c_str());
    std::remove(ogg.c_str());
    return run.exit_status == 0 ? std::atol(run.out.c_str()) : -1;
}

// The packets of a file's streams as ffprobe counts them; 0 when it cannot.
long packet_count(const std::string& path) {
    const auto run = testing_support::run_tool(
        {"ffprobe", "-v", "error", "-count_packets", "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path});
    long count = 0;
    std::size_t from = 0;
    while (from < run.out.size()) {
        count += std::atol(run.out.c_str() + from);
        const std::size_t line = run.out.find('\n', from);
        if (line == std::string::npos) break;
        from = line + 1;
    }
    return run.exit_status == 0 ? count : 0;
}

bool make(const std::vector<std::string>& argv) {
    const auto result = testing_support::run_tool(argv);
    if (result.exit_status != 0) std::printf("%s", result.err.c_str());
    return result.exit_status == 0;
}

// Muxes AVI and OGG beside ogmmerge and cat, each `runs` times, and prints
// the figures of its goals; false when a run failed.
bool compare(const testing_support::TempDir& dir, const char* film, const std::string& avi, const std::string& ogg,
             int runs, const char* peer_goal, const char* cat_goal) {
    const std::string out = dir.file("ours.ogm"), theirs = dir.file("theirs.ogm"), copy = dir.file("copy.ogm");
    const double input_mb = static_cast<double>(std::filesystem::file_size(avi) + std::filesystem::file_size(ogg)) / 1e6;
    const std::vector<double> median = bench::median_seconds_in_turn(
        {
            writing(out, [&] { return mux_files(avi, ogg, out); }),
            writing(theirs, [&] { return bench::run_program({"ogmmerge", "-q", "-o", theirs, avi, ogg}).ok; }),
            writing(copy, [&] { return cat_work(avi, ogg, copy); }),
        },
        runs);
    for (const std::string& file : {out, theirs, copy}) std::remove(file.c_str());
    if (median.empty()) {
        std::printf("bench_mux_ogm: a run failed\n");
        return false;
    }
    const double ours = median[0], peer = median[1], cat = median[2];
    std::printf("%s, %.1f MB: convkit %.3f s (%.0f MB/s), ogmmerge %.3f s (%.0f MB/s), ratio %.2f\n", film, input_mb,
                ours, input_mb / ours, peer, input_mb / peer, peer / ours);
    std::printf("  cat of the inputs into a file %.3f s; mux takes %.2f times as long\n", cat, ours / cat);
    // What stops a film of small packets from cat's pace: the work on each
    // packet (reading, timing, paging, interleaving it), beyond the bytes.
    const long packets = packet_count(avi) + packet_count(ogg);
    if (packets > 0)
        std::printf("  %ld packets: the mux spends %.3f us on each beyond cat's time; at most %.3f us would meet 2 x "
                    "cat\n",
                    packets, (ours - cat) * 1e6 / static_cast<double>(packets),
                    cat * 1e6 / static_cast<double>(packets));
    std::printf("figure %s %.2f x ogmmerge's throughput; peer: ogmmerge %.3f s, convkit %.3f s\n", peer_goal,
                peer / ours, peer, ours);
    if (cat_goal != nullptr)
        std::printf("figure %s %.2f x cat's time; peer: cat %.3f s, convkit %.3f s\n", cat_goal, ours / cat, cat, ours);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[3]) == "--compare") {
        testing_support::TempDir dir;
        return compare(dir, "the given film", argv[1], argv[2], 15, "given_vs_ogmmerge", "given_vs_cat") ? 0 : 1;
    }
    if (argc == 4) return mux_files(argv[1], argv[2], argv[3]) ? 0 : 1;
    if (argc == 5 && std::string(argv[4]) == "--peak") {
        if (!mux_files(argv[1], argv[2], argv[3])) return 1;
        std::printf("%ld\n", bench::own_peak_kib());
        return 0;
    }
    for (const char* tool : {"ffmpeg", "oggenc", "ogmmerge"})
        if (!testing_support::tool_available(tool)) {
            std::printf("bench_mux_ogm: %s is not installed, skipped\n", tool);
            return 0;
        }
    testing_support::TempDir dir;
    const std::string avi = dir.file("film.avi"), wav = dir.file("film.wav"), ogg = dir.file("film.ogg");
    const std::string small_avi = dir.file("small.avi"), small_wav = dir.file("small.wav"),
                      small_ogg = dir.file("small.ogg");
    const bool made =
        bench::make_bench_film(avi, wav, ogg) &&
        make({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-t",
              "1440", "-c:v", "mpeg4", "-vtag", "XVID", "-b:v", "64k", small_avi}) &&
        make({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
              "sine=frequency=440:sample_rate=22050:duration=1440", wav}) &&
        make({"oggenc", "-Q", "-q", "0", "-o", small_ogg, wav});
    if (!made) {
        std::printf("bench_mux_ogm: inputs could not be made\n");
        return 1;
    }
    if (!compare(dir, "a minute of 720p XviD", avi, ogg, 5, "mux_vs_ogmmerge", "mux_vs_cat") ||
        !compare(dir, "24 minutes of 160x120 XviD", small_avi, small_ogg, 5, "mux_small_vs_ogmmerge",
                 "mux_small_vs_cat"))
        return 1;
    {
        const std::string long_avi = dir.file("three-hours.avi"), long_ogg = dir.file("three-hours.ogg");
        const bool compared = bench::make_long_film(180, 180, long_avi, dir.file("tone.wav"), long_ogg) &&
                              compare(dir, "three hours of sparse frames", long_avi, long_ogg, 3,
                                      "mux_long_vs_ogmmerge", nullptr);
        std::remove(long_avi.c_str());
        std::remove(long_ogg.c_str());
        if (!compared) return 1;
    }
    const long short_film = film_peak_kib(dir, 10, 10), long_film = film_peak_kib(dir, 180, 180),
               short_audio = film_peak_kib(dir, 180, 10);
    const long index_kib = (180 - 10) * 60 * 25 * 16 / 1024;
    std::printf("peak resident size: ten-minute film %ld KiB, three-hour film %ld KiB (its index: %ld KiB more), "
                "three-hour film with ten minutes of audio %ld KiB\n",
                short_film, long_film, index_kib, short_audio);
    if (short_film <= 0 || long_film <= 0 || short_audio <= 0) return 1;
    std::printf("figure mux_memory %.3f x; peer: the ten-minute film, %ld KiB, and its index's growth, %ld KiB, against "
                "%ld KiB\n",
                static_cast<double>(std::max(long_film, short_audio)) / static_cast<double>(short_film + index_kib),
                short_film, index_kib, std::max(long_film, short_audio));
    return 0;
}
