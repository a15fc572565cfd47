// cut_ogg_file on a ~100 MB Ogg Vorbis file against vcut at the same cut
// point and against one plain copy of the file (cp), each the median of
// three runs on a warm page cache; the time libogg's checksums alone take, which
// with the copy's own work bounds any cut made through libogg; and the cut's
// peak memory at two input sizes.
//
// The input is made here: 20 s of noisy tones encoded at quality 10, whose
// audio packets are then repeated, with granule positions counted on, until
// the file holds about 100 MB.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "convkit/convkit.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"
#include "timing.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Packet {
    std::vector<unsigned char> bytes;
    long blocksize;
};

// Writes headers and `repeats` runs of the fixture's audio packets to `path`;
// returns the last granule position.
std::int64_t write_long_stream(const testing_support::VorbisFixture& fixture, int repeats, const std::string& path) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(fixture.bytes.size()));
    std::copy(fixture.bytes.begin(), fixture.bytes.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(fixture.bytes.size()));
    ogg_stream_state in, out;
    ogg_stream_init(&in, 4321);
    ogg_stream_init(&out, 4321);
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    std::vector<ogg_packet> headers;
    std::vector<std::vector<unsigned char>> header_bytes;
    std::vector<Packet> audio;
    ogg_page page;
    ogg_packet packet;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        ogg_stream_pagein(&in, &page);
        while (ogg_stream_packetout(&in, &packet) == 1) {
            if (headers.size() < 3) {
                vorbis_synthesis_headerin(&info, &comment, &packet);
                header_bytes.emplace_back(packet.packet, packet.packet + packet.bytes);
                headers.push_back(packet);
            } else {
                audio.push_back({{packet.packet, packet.packet + packet.bytes}, vorbis_packet_blocksize(&info, &packet)});
            }
        }
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    for (std::size_t k = 0; k < 3; ++k) {
        headers[k].packet = header_bytes[k].data();
        ogg_stream_packetin(&out, &headers[k]);
    }
    while (ogg_stream_flush(&out, &page) != 0) {
        std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), file);
        std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), file);
    }
    std::int64_t granule = 0, packetno = 3;
    long previous = 0;
    for (int r = 0; r < repeats; ++r) {
        for (std::size_t i = 0; i < audio.size(); ++i) {
            if (previous != 0) granule += (previous + audio[i].blocksize) / 4;
            previous = audio[i].blocksize;
            ogg_packet p{};
            p.packet = audio[i].bytes.data();
            p.bytes = static_cast<long>(audio[i].bytes.size());
            p.granulepos = granule;
            p.packetno = packetno++;
            p.e_o_s = r + 1 == repeats && i + 1 == audio.size();
            ogg_stream_packetin(&out, &p);
            while (ogg_stream_pageout(&out, &page) != 0) {
                std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), file);
                std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), file);
            }
        }
    }
    std::fclose(file);
    ogg_stream_clear(&in);
    ogg_stream_clear(&out);
    ogg_sync_clear(&sync);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return granule;
}

// The checksum work no cut through libogg can avoid: every input page's CRC
// is computed by ogg_sync_pageout to check it, and every output page's by
// ogg_stream_pageout to set it; the two outputs hold about the input's bytes.
// Timed as two ogg_page_checksum_set calls per page of the file in memory.
double checksum_seconds(const std::string& path) {
    const testing_support::Bytes bytes = testing_support::read_file(path);
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    std::vector<ogg_page> pages;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) pages.push_back(page);
    const double seconds = bench::median_seconds([&] {
        for (ogg_page& p : pages) {
            ogg_page_checksum_set(&p);
            ogg_page_checksum_set(&p);
        }
    }, 3);
    ogg_sync_clear(&sync);
    return seconds;
}

// Peak resident memory, in KiB, of a child process that only cuts.
long cut_peak_kib(const std::string& in, const std::string& a, const std::string& b, long cut_point) {
    const pid_t child = fork();
    if (child == 0) {
        OggLibraryHandles handles{};
        Kel_Init_Ogg_dll(&handles);
        testing_support::CName i(in), x(a), y(b);
        _exit(cut_ogg_file(i, x, y, cut_point));
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (!testing_support::tool_available("vcut")) {
        std::printf("vcut is not installed; nothing to compare with\n");
        return 0;
    }
    testing_support::TempDir dir;
    const auto fixture = testing_support::encode_vorbis({44100, 2, 1.0f, 44100 * 20, 4321, 9});
    const std::string in = dir.file("long.ogg"), small = dir.file("small.ogg");
    const int repeats = static_cast<int>(100e6 / static_cast<double>(fixture.bytes.size())) + 1;
    const std::int64_t frames = write_long_stream(fixture, repeats, in);
    write_long_stream(fixture, repeats / 10, small);
    const double megabytes = static_cast<double>(testing_support::read_file(in).size()) / 1e6;
    const long cut_point = static_cast<long>(frames / 2 + 12345);
    const std::string a = dir.file("a.ogg"), b = dir.file("b.ogg");

    OggLibraryHandles handles{};
    if (Kel_Init_Ogg_dll(&handles) != 0) {
        std::printf("cannot load the Ogg libraries\n");
        return 1;
    }
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    (void)quiet;
    int result = 0;
    const double convkit = bench::median_seconds([&] {
        testing_support::CName i(in), x(a), y(b);
        result |= cut_ogg_file(i, x, y, cut_point);
    }, 3);
    const double vcut = bench::median_seconds([&] {
        testing_support::run_tool({"vcut", in, dir.file("va.ogg"), dir.file("vb.ogg"), std::to_string(cut_point)});
    }, 3);
    const double copy = bench::median_seconds([&] { testing_support::run_tool({"cp", in, dir.file("copy.ogg")}); }, 3);
    const long peak_big = cut_peak_kib(in, a, b, cut_point);
    const long peak_small = cut_peak_kib(small, a, b, cut_point / 10);
    const double checksums = checksum_seconds(in);  // after the forks: it holds the file in memory
    Kel_Close_Ogg_dll(&handles);
    // bench_ogg_cut FILE keeps a copy of the input there, for profiling.
    if (argc > 1) testing_support::run_tool({"cp", in, argv[1]});

    std::printf("input: %.1f MB Ogg Vorbis, cut at sample %ld (median of 3)\n", megabytes, cut_point);
    std::printf("convkit cut_ogg_file: %7.3f s  %7.1f MB/s%s\n", convkit, megabytes / convkit,
                result != 0 ? "  (the cut FAILED)" : "");
    std::printf("vcut:                 %7.3f s  %7.1f MB/s\n", vcut, megabytes / vcut);
    std::printf("cp (one copy):        %7.3f s  %7.1f MB/s\n", copy, megabytes / copy);
    std::printf("throughput, convkit / vcut: %.2fx\n", vcut / convkit);
    std::printf("time, convkit / cp:         %.2fx\n", convkit / copy);
    // A cut moves the input's bytes in and out as a copy does, and computes
    // the checksums on top: their sum bounds what it can reach.
    const double floor = copy + checksums;
    std::printf("libogg's checksums alone (check on reading, set on writing): %.3f s\n", checksums);
    std::printf("a copy's work plus those checksums: %.3f s = %.2fx cp's time, %.2fx vcut's throughput\n", floor,
                floor / copy, vcut / floor);
    std::printf("peak memory of a cut: %ld KiB at %.0f MB, %ld KiB at %.0f MB\n", peak_big, megabytes, peak_small,
                megabytes / 10);
    if (result != 0) return result;
    std::printf("figure ogg_cut_vs_vcut %.2f x vcut's throughput; peer: vcut %.3f s, convkit %.3f s\n", vcut / convkit,
                vcut, convkit);
    std::printf("figure ogg_cut_vs_bound %.2f x the bound; peer: a copy's work plus libogg's checksums %.3f s, "
                "convkit %.3f s\n",
                convkit / floor, floor, convkit);
    std::printf("figure ogg_cut_memory %.3f x; peer: the same cut of a tenth of the input, %ld KiB against %ld KiB\n",
                static_cast<double>(peak_big) / static_cast<double>(peak_small), peak_small, peak_big);
    return 0;
}
