// GetAc3Info on 256 MiB that hold no sync word, so the search reads it all:
// the library's byte-at-a-time search against the bit-at-a-time reference
// on the same file. Its goal (bench/goals): the search's GB/s.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "convkit/convkit.h"
#include "support/ac3_bitwise_search.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    constexpr std::size_t kSize = 256u << 20;
    testing_support::TempDir dir;
    const std::string path = dir.file("nosync.bin");
    {
        // Random bytes, none of which can stand wholly inside a 0x0B77 at any
        // bit offset, so the file holds no pattern at all.
        bool inside[256] = {};
        for (int o = 0; o < 8; ++o) inside[(0x0B77 >> o) & 0xFF] = true;
        std::mt19937_64 random(1);
        testing_support::Bytes bytes(kSize);
        for (auto& b : bytes) {
            do b = static_cast<std::uint8_t>(random());
            while (inside[b]);
        }
        testing_support::write_file(path, bytes);
    }
    testing_support::CName name(path);
    double fast = 1e9;
    for (int run = 0; run < 3; ++run) {  // the file is in the page cache after the first
        AC3_INFO info{};
        const auto start = std::chrono::steady_clock::now();
        const int result = GetAc3Info(name, &info);
        fast = std::min(fast, seconds_since(start));
        if (result != 0) std::printf("unexpected: a stream was found\n");
    }
    const auto start = std::chrono::steady_clock::now();
    testing_support::BitwiseSyncSearch reference(
        path, testing_support::BitwiseSyncSearch::PositionQueries::once_per_search);
    const bool found = reference.next() >= 0;
    const double slow = seconds_since(start);
    if (found) std::printf("unexpected: the reference found a sync word\n");

    const double gbps = kSize / fast / 1e9;
    const double ratio = slow / fast;
    std::printf("GetAc3Info, 256 MiB without a sync word: %.3f s, %.2f GB/s\n", fast, gbps);
    std::printf("bit-at-a-time reference (ReadBits(1) per bit, position asked once per search): %.3f s, %.3f GB/s\n",
                slow, kSize / slow / 1e9);
    std::printf("figure ac3_scan_gbps %.2f GB/s; peer: the bit-at-a-time reference, %.3f GB/s (%.1fx slower)\n", gbps,
                kSize / slow / 1e9, ratio);
    return found ? 1 : 0;
}
