// convkit info against ffprobe -count_packets -show_streams, the peer that
// gives the same figures (each stream's packets, duration, rate, size), on
//   a two-hour AVI: 180,000 video frames at 25 fps and interleaved MP3,
//     written as a sparse file (real headers and index, holes for the data);
//   twenty minutes of Ogg Vorbis as ffmpeg writes it;
//   1 GB of Ogg Vorbis as oggenc writes it (pages of 4 kB), 1 GB as ffmpeg
//     writes it at a high rate (pages of up to 64 kB), 1 GB of OGM (video
//     and Vorbis as convkit muxes them): a short file's data pages repeated
//     with their sequence numbers and granules carried on and their
//     checksums set.
// convkit reads the AVI's index and the Ogg pages' headers; ffprobe demuxes
// every packet. On the 1 GB files convkit is also held to the floor of any
// reader of the page headers: this program walking them, reading the file
// in 1 MiB blocks and hopping from header to header, as a process of its
// own taken in turn with convkit's runs.
// Usage: bench_info [CONVKIT]; bench_info --walk FILE walks FILE's pages.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "convkit/convkit.h"
#include "formats/ogg/page_checksum.h"
#include "formats/ogg/page_fields.h"
#include "platform/byte_order.h"
#include "process_run.h"
#include "support/avi_fixtures.h"
#include "support/files.h"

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

namespace page = formats::ogg;

// The reference walk: the file read in 1 MiB blocks, each page's header
// read where it lies and its body hopped over; prints the pages and the
// last granule, so that nothing of the walk can be left out.
int walk_pages(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return 1;
    std::vector<unsigned char> block((std::size_t{1} << 20) + 282);
    std::uint64_t block_at = 0, next = 0;  // the block's offset in the file, the next page's
    std::size_t held = 0;
    bool ended = false;
    // Makes the `count` bytes at `next` stand in the block.
    const auto hold = [&](std::size_t count) {
        while (next + count > block_at + held) {
            if (ended) return false;
            std::size_t keep = next < block_at + held ? static_cast<std::size_t>(block_at + held - next) : 0;
            std::memmove(block.data(), block.data() + held - keep, keep);
            block_at += held - keep;
            held = keep;
            const std::size_t got = std::fread(block.data() + held, 1, block.size() - held, file);
            ended = got < block.size() - held;
            held += got;
        }
        return true;
    };
    long pages = 0;
    std::int64_t granule = 0;
    while (hold(page::kPageHeaderBytes)) {
        const unsigned char* header = block.data() + (next - block_at);
        if (!page::has_capture_pattern(header)) break;
        const std::size_t segments = static_cast<std::size_t>(page::segment_count(header));
        if (!hold(page::kPageHeaderBytes + segments)) break;
        header = block.data() + (next - block_at);
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += page::lacing_values(header)[i];
        granule = page::granule_position(header);
        ++pages;
        next += page::kPageHeaderBytes + segments + body;
    }
    std::fclose(file);
    std::printf("%ld pages, last granule %lld\n", pages, static_cast<long long>(granule));
    return 0;
}

struct OggPage {
    std::vector<unsigned char> bytes;
    std::size_t header = 0;  // its header's length
};

std::vector<OggPage> pages_of(const testing_support::Bytes& file) {
    std::vector<OggPage> pages;
    for (std::size_t at = 0; at + page::kPageHeaderBytes <= file.size();) {
        const unsigned char* header = file.data() + at;
        if (!page::has_capture_pattern(header)) break;
        const std::size_t length = page::header_length(header);
        std::size_t body = 0;
        for (int i = 0; i < page::segment_count(header); ++i) body += page::lacing_values(header)[i];
        if (at + length + body > file.size()) break;
        pages.push_back({std::vector<unsigned char>(header, header + length + body), length});
        at += length + body;
    }
    return pages;
}

// Writes `source`'s pages to `out`: its stream headers once, then its data
// pages over and over until the file holds `target` bytes, each stream's
// sequence numbers and granules carried on from one round to the next and
// only the last round's last pages marked as ending their streams.
// Gives the pages written, 0 when it fails.
long repeat_pages(const std::string& source, const std::string& out, std::uint64_t target) {
    std::vector<OggPage> pages = pages_of(testing_support::read_file(source));
    // The stream headers: the pages before the first with a position past
    // 0, and any that continue their packets.
    std::size_t first_data = 0;
    while (first_data < pages.size() && page::granule_position(pages[first_data].bytes.data()) == 0) ++first_data;
    while (first_data < pages.size() && page::continues_packet(pages[first_data].bytes.data())) ++first_data;
    if (first_data == pages.size()) return 0;
    std::map<std::uint32_t, std::int64_t> length;  // each stream's last granule
    std::map<std::uint32_t, std::uint32_t> sequence;
    for (const OggPage& p : pages) {
        const unsigned char* h = p.bytes.data();
        if (page::granule_position(h) > 0) length[page::serial_number(h)] = page::granule_position(h);
    }
    std::FILE* file = std::fopen(out.c_str(), "wb");
    if (file == nullptr) return 0;
    long written = 0;
    const auto put = [&](OggPage p) {
        unsigned char* h = p.bytes.data();
        platform::put_le32(h + 18, sequence[page::serial_number(h)]++);
        page::set_page_checksum(h, p.header, h + p.header, p.bytes.size() - p.header);
        ++written;
        return std::fwrite(h, 1, p.bytes.size(), file) == p.bytes.size();
    };
    std::uint64_t header_bytes = 0, round_bytes = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) (i < first_data ? header_bytes : round_bytes) += pages[i].bytes.size();
    const std::int64_t rounds = static_cast<std::int64_t>((target - std::min(target, header_bytes) + round_bytes - 1) / round_bytes);
    bool ok = true;
    for (std::size_t i = 0; i < first_data; ++i) ok = ok && put(pages[i]);
    for (std::int64_t round = 0; ok && round < rounds; ++round) {
        for (std::size_t i = first_data; ok && i < pages.size(); ++i) {
            OggPage p = pages[i];
            unsigned char* h = p.bytes.data();
            const std::int64_t granule = page::granule_position(h);
            if (granule >= 0) platform::put_le64(h + 6, static_cast<std::uint64_t>(granule + round * length[page::serial_number(h)]));
            if (round + 1 < rounds) h[5] &= static_cast<unsigned char>(~page::kLastPageFlag);
            ok = put(p);
        }
    }
    return std::fclose(file) == 0 && ok ? written : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--walk") return walk_pages(argv[2]);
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
    // The 1 GB files, one at a time, from a minute of noise at Vorbis's
    // highest quality by each encoder; the OGM from a minute of 20 kB video
    // frames muxed with oggenc's.
    const std::string noise = (folder / "noise.ogg").string(), short_avi = (folder / "short.avi").string();
    const std::string wav = (folder / "noise.wav").string(), oggenc_noise = (folder / "oggenc.ogg").string();
    const std::string short_ogm = (folder / "short.ogm").string(), big = (folder / "big.ogg").string();
    const ProcessRun noisy = bench::run_program({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                                 "anoisesrc=duration=60:sample_rate=48000", "-ac", "2", "-c:a",
                                                 "libvorbis", "-q:a", "10", noise});
    const bool waved = bench::run_program({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", noise, wav}).ok &&
                       bench::run_program({"oggenc", "-Q", "-q", "10", "-o", oggenc_noise, wav}).ok;
    testing_support::AviPlan minute;
    testing_support::AviStreamPlan frames;
    frames.frames = testing_support::frames_with_gop(1500, 250, 20000);
    minute.streams = {frames};
    testing_support::write_avi(short_avi, minute);
    std::string avi_name = short_avi, ogg_name = oggenc_noise, ogm_name = short_ogm;
    const bool muxed = noisy.ok && waved && combine_avi_ogg(avi_name.data(), ogg_name.data(), ogm_name.data(), 0) == 0;
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    for (const Case& c : {Case{"info, 1 GB Ogg (oggenc)", "info_ogg_1gb", oggenc_noise},
                          Case{"info, 1 GB Ogg (ffmpeg)", "info_ogg_1gb_ffmpeg", noise},
                          Case{"info, 1 GB OGM", "info_ogm_1gb", short_ogm}}) {
        const long pages = muxed ? repeat_pages(c.file, big, 1000000000) : 0;
        if (pages == 0) {
            std::printf("%-28s the file could not be made\n", c.what);
            continue;
        }
        std::printf("%-28s %ld pages, %.1f kB a page\n", c.what, pages, std::filesystem::file_size(big) / 1e3 / pages);
        const std::vector<ProcessRun> runs =
            bench::median_runs_in_turn({{convkit, "--json", "info", big}, {self, "--walk", big}}, 5);
        const ProcessRun peer = median_of({"ffprobe", "-v", "error", "-count_packets", "-show_streams", big}, 3);
        if (runs.size() != 2) {
            std::printf("%-28s failed to run\n", c.what);
            continue;
        }
        compare(c.what, (std::string(c.goal) + "_vs_ffprobe").c_str(), runs[0], peer);
        std::printf("%-28s convkit %8.2f ms   page-header walk %8.2f ms   %6.2fx its time\n", c.what,
                    runs[0].seconds * 1e3, runs[1].seconds * 1e3, runs[0].seconds / runs[1].seconds);
        std::printf("figure %s_vs_walk %.2f x; peer: the page-header walk %.2f ms, convkit %.2f ms\n", c.goal,
                    runs[0].seconds / runs[1].seconds, runs[1].seconds * 1e3, runs[0].seconds * 1e3);
        std::printf("%-28s the page-header walk itself is %.1fx faster than ffprobe\n", c.what, peer.seconds / runs[1].seconds);
        std::remove(big.c_str());
    }
    std::filesystem::remove_all(folder);
    return 0;
}
