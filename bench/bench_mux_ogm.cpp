// combine_avi_ogg on a ~100 MB XVID AVI and its Vorbis track against
// ogmmerge on the same inputs, each the median of five runs on a warm page
// cache, and the floor of any muxer that writes checksummed Ogg pages:
// reading both inputs, writing the output's bytes, and libogg's checksum
// over every page of it. The same on a long film of small frames (24
// minutes of 160x120 video, 36,000 packets), where the cost per packet
// counts more than the cost per byte. Beside the floor, the bound of any
// muxer that pages its output through libogg: the floor's reading, libogg
// taking the Ogg input apart into packets, and ogg_stream_packetin and
// ogg_stream_flush making the output's pages from the same packets
// (checksums included), written out.
//
// Then the peak resident size of a process that muxes a ten-minute and a
// two-hour film (sparse AVI frames, 8 kHz Vorbis, the output thrown away),
// and a two-hour film with ten minutes of audio: the interleaving queues
// are bounded, so only the AVI's index (16 bytes a frame) may grow with
// the film.
//
// With arguments AVI OGG OUT it only muxes AVI and OGG into OUT; with
// --peak after them it then prints its own peak resident size in KiB.
#include <ogg/ogg.h>

#include <algorithm>
#include <functional>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

using Clock = std::chrono::steady_clock;

bool mux_files(std::string avi, std::string ogg, std::string out) {
    return combine_avi_ogg(avi.data(), ogg.data(), out.data(), 0) == 0;
}

// One piece of work, the file it writes removed off the clock before each
// run.
bench::TimedWork writing(const std::string& output, std::function<bool()> run) {
    return {[output] { std::remove(output.c_str()); }, std::move(run)};
}

// Reads `path` in blocks of 1 MiB, keeping nothing; false when it cannot.
bool read_through(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::vector<char> block(1 << 20);
    while (std::fread(block.data(), 1, block.size(), file) == block.size()) {
    }
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Reads both inputs, writes the output's bytes (`output`, in memory before
// the clock starts) and checksums every page of them.
bool floor_work(const std::string& avi, const std::string& ogg, std::vector<unsigned char>& output,
                const std::string& copy) {
    if (!read_through(avi) || !read_through(ogg)) return false;
    std::size_t at = 0;
    while (at + 27 <= output.size()) {
        ogg_page page;
        const std::size_t segments = output[at + 26];
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += output[at + 27 + i];
        page.header = output.data() + at;
        page.header_len = static_cast<long>(27 + segments);
        page.body = output.data() + at + 27 + segments;
        page.body_len = static_cast<long>(body);
        ogg_page_checksum_set(&page);
        at += 27 + segments + body;
    }
    std::FILE* file = std::fopen(copy.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(output.data(), 1, output.size(), file) == output.size();
    return std::fclose(file) == 0 && written;
}

// The packets of an Ogg file in the order they complete, and where each
// page of it ends: the work list of the paging bound, made off the clock.
struct PagedPackets {
    struct Packet {
        std::size_t stream, offset, bytes;
        ogg_int64_t granule;
        bool bos, eos;
    };
    std::vector<int> serials;            // per stream
    std::vector<unsigned char> data;     // every packet's bytes
    std::vector<Packet> packets;
    std::vector<std::size_t> page_ends;  // packets completed by each page ending one
};

PagedPackets paged_packets(const std::vector<unsigned char>& file) {
    PagedPackets out;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
    std::copy(file.begin(), file.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(file.size()));
    std::vector<ogg_stream_state> states;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        const int serial = ogg_page_serialno(&page);
        std::size_t stream = 0;
        while (stream < out.serials.size() && out.serials[stream] != serial) ++stream;
        if (stream == out.serials.size()) {
            out.serials.push_back(serial);
            states.emplace_back();
            ogg_stream_init(&states.back(), serial);
        }
        ogg_stream_pagein(&states[stream], &page);
        ogg_packet packet;
        const std::size_t before = out.packets.size();
        while (ogg_stream_packetout(&states[stream], &packet) == 1) {
            out.packets.push_back({stream, out.data.size(), static_cast<std::size_t>(packet.bytes), packet.granulepos,
                                   packet.b_o_s != 0, packet.e_o_s != 0});
            out.data.insert(out.data.end(), packet.packet, packet.packet + packet.bytes);
        }
        if (out.packets.size() > before) out.page_ends.push_back(out.packets.size());
    }
    for (ogg_stream_state& state : states) ogg_stream_clear(&state);
    ogg_sync_clear(&sync);
    return out;
}

// Takes the Ogg file `path` apart into packets through libogg (its
// checksums checked), as a muxer reads its audio; false when it cannot.
bool depage_through(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::vector<ogg_stream_state> states;
    std::vector<int> serials;
    long packets = 0;
    for (;;) {
        ogg_page page;
        const int result = ogg_sync_pageout(&sync, &page);
        if (result == 0) {
            char* buffer = ogg_sync_buffer(&sync, 1 << 16);
            const std::size_t count = std::fread(buffer, 1, 1 << 16, file);
            if (count == 0) break;
            ogg_sync_wrote(&sync, static_cast<long>(count));
            continue;
        }
        if (result < 0) continue;
        const int serial = ogg_page_serialno(&page);
        std::size_t stream = 0;
        while (stream < serials.size() && serials[stream] != serial) ++stream;
        if (stream == serials.size()) {
            serials.push_back(serial);
            states.emplace_back();
            ogg_stream_init(&states.back(), serial);
        }
        ogg_stream_pagein(&states[stream], &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&states[stream], &packet) == 1) ++packets;
    }
    const bool ok = !std::ferror(file) && packets > 0;
    for (ogg_stream_state& state : states) ogg_stream_clear(&state);
    ogg_sync_clear(&sync);
    std::fclose(file);
    return ok;
}

// The paging bound: reads the AVI, takes the Ogg input apart, and pages
// the output's packets (`packets`, in memory before the clock starts) with
// libogg, a flush where each page of the output ended, writing the pages.
bool paging_work(const std::string& avi, const std::string& ogg, const PagedPackets& packets,
                 const std::string& copy) {
    if (!read_through(avi) || !depage_through(ogg)) return false;
    std::FILE* file = std::fopen(copy.c_str(), "wb");
    if (file == nullptr) return false;
    std::vector<ogg_stream_state> states(packets.serials.size());
    for (std::size_t s = 0; s < states.size(); ++s) ogg_stream_init(&states[s], packets.serials[s]);
    bool written = true;
    std::size_t next = 0;
    for (const std::size_t end : packets.page_ends) {
        const std::size_t stream = packets.packets[next].stream;
        for (; next < end; ++next) {
            const PagedPackets::Packet& p = packets.packets[next];
            ogg_packet packet{};
            packet.packet = const_cast<unsigned char*>(packets.data.data() + p.offset);
            packet.bytes = static_cast<long>(p.bytes);
            packet.b_o_s = p.bos ? 1 : 0;
            packet.e_o_s = p.eos ? 1 : 0;
            packet.granulepos = p.granule;
            ogg_stream_packetin(&states[p.stream], &packet);
        }
        ogg_page page;
        while (ogg_stream_flush(&states[stream], &page) != 0)
            written = written && std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), file) ==
                                     static_cast<std::size_t>(page.header_len) &&
                      std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), file) ==
                          static_cast<std::size_t>(page.body_len);
    }
    for (ogg_stream_state& state : states) ogg_stream_clear(&state);
    return std::fclose(file) == 0 && written;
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

bool make(const std::vector<std::string>& argv) {
    const auto result = testing_support::run_tool(argv);
    if (result.exit_status != 0) std::printf("%s", result.err.c_str());
    return result.exit_status == 0;
}

// Muxes AVI and OGG beside ogmmerge and the floor, and prints the figures
// of the two goals; false when a run failed.
bool compare(const testing_support::TempDir& dir, const char* film, const std::string& avi, const std::string& ogg,
             const char* peer_goal, const char* floor_goal, const char* paging_goal) {
    const std::string out = dir.file("ours.ogm"), theirs = dir.file("theirs.ogm"), copy = dir.file("copy.ogm"),
                      paged = dir.file("paged.ogm");
    const double input_mb =
        static_cast<double>(testing_support::read_file(avi).size() + testing_support::read_file(ogg).size()) / 1e6;
    if (!mux_files(avi, ogg, out)) return false;
    auto output = testing_support::read_file(out);
    const PagedPackets packets = paged_packets(output);
    const std::vector<double> median = bench::median_seconds_in_turn(
        {
            writing(out, [&] { return mux_files(avi, ogg, out); }),
            writing(theirs, [&] { return bench::run_program({"ogmmerge", "-q", "-o", theirs, avi, ogg}).ok; }),
            writing(copy, [&] { return floor_work(avi, ogg, output, copy); }),
            writing(paged, [&] { return paging_work(avi, ogg, packets, paged); }),
        },
        5);
    if (median.empty()) {
        std::printf("bench_mux_ogm: a run failed\n");
        return false;
    }
    const double ours = median[0], peer = median[1], floor = median[2], paging = median[3];
    std::printf("%s, %.1f MB: convkit %.3f s (%.0f MB/s), ogmmerge %.3f s (%.0f MB/s), ratio %.2f\n", film, input_mb,
                ours, input_mb / ours, peer, input_mb / peer, peer / ours);
    std::printf("  floor (read inputs, write output, page checksums) %.3f s; mux takes %.2f times the floor\n", floor,
                ours / floor);
    std::printf("  libogg's paging bound (the floor's reading, the Ogg input taken apart, %zu packets paged with "
                "libogg, written) %.3f s = %.2f times the floor; mux takes %.2f times the bound\n",
                packets.packets.size(), paging, paging / floor, ours / paging);
    std::printf("figure %s %.2f x ogmmerge's throughput; peer: ogmmerge %.3f s, convkit %.3f s\n", peer_goal,
                peer / ours, peer, ours);
    std::printf("figure %s %.2f x the floor; peer: the floor %.3f s, convkit %.3f s\n", floor_goal, ours / floor, floor,
                ours);
    std::printf("figure %s %.2f x the libogg paging bound; peer: the bound %.3f s (%.2f x the floor %.3f s), "
                "convkit %.3f s\n",
                paging_goal, ours / paging, paging, paging / floor, floor, ours);
    for (const std::string& file : {out, theirs, copy, paged}) std::remove(file.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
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
    if (!compare(dir, "a minute of 720p XviD", avi, ogg, "mux_vs_ogmmerge", "mux_floor", "mux_paging") ||
        !compare(dir, "24 minutes of 160x120 XviD", small_avi, small_ogg, "mux_small_vs_ogmmerge", "mux_small_floor",
                 "mux_small_paging"))
        return 1;
    const long short_film = film_peak_kib(dir, 10, 10), long_film = film_peak_kib(dir, 120, 120),
               short_audio = film_peak_kib(dir, 120, 10);
    const long index_kib = (120 - 10) * 60 * 25 * 16 / 1024;
    std::printf("peak resident size: ten-minute film %ld KiB, two-hour film %ld KiB (its index: %ld KiB more), "
                "two-hour film with ten minutes of audio %ld KiB\n",
                short_film, long_film, index_kib, short_audio);
    if (short_film <= 0 || long_film <= 0 || short_audio <= 0) return 1;
    std::printf("figure mux_memory %.3f x; peer: the ten-minute film, %ld KiB, and its index's growth, %ld KiB, against "
                "%ld KiB\n",
                static_cast<double>(std::max(long_film, short_audio)) / static_cast<double>(short_film + index_kib),
                short_film, index_kib, std::max(long_film, short_audio));
    return 0;
}
