// Cuts of different files on several threads at once, through the exported
// functions and the process's one table, give what each gives alone.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "convkit/convkit.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Bytes;
using testing_support::CName;

// The serial number and checksum of every page zeroed: the second output's
// serial is drawn per cut, everything else must match.
Bytes without_serials(Bytes bytes) {
    // Walks page by page: byte 26 of the 27-byte header counts the segment sizes that follow it,
    // and their sum is the body length. Sizes 255 and 10 give a body of 265, so the next page
    // starts 27 + 2 + 265 = 294 bytes on.
    for (std::size_t at = 0; at + 27 <= bytes.size();) {
        const std::size_t segments = bytes[at + 26];
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += bytes[at + 27 + i];
        // The checksum covers the serial, so it differs whenever the serial does; the page
        // sequence number in bytes 18 to 21 stays and is compared.
        for (std::size_t i : {14, 15, 16, 17, 22, 23, 24, 25}) bytes[at + i] = 0;
        at += 27 + segments + body;
    }
    return bytes;
}

TEST(OggCutThreads, ConcurrentCutsOfDifferentFilesMatchSingleCuts) {
    OggLibraryHandles handles{};
    ASSERT_EQ(Kel_Init_Ogg_dll(&handles), 0);
    testing_support::TempDir dir;
    struct Job {
        std::string input, first, second;
        long cut;
        // Not 0, so a first-round job whose thread stored no result fails the check.
        int result = -1;
    };
    std::vector<Job> jobs;
    const testing_support::VorbisParams params[] = {
        {44100, 2, 0.3f, 88200, 11, 1}, {48000, 1, 0.8f, 60000, 12, 2}, {22050, 2, -0.1f, 50000, 13, 3},
        {8000, 1, 0.5f, 30000, 14, 4},  {32000, 2, 0.1f, 70000, 15, 5}, {44100, 1, 1.0f, 40000, 16, 6},
    };
    for (std::size_t i = 0; i < std::size(params); ++i) {
        const std::string n = std::to_string(i);
        testing_support::write_file(dir.file("in" + n + ".ogg"), testing_support::encode_vorbis(params[i]).bytes);
        // The added index varies the cut points: 88200 frames at index 0 give 29400, 60000 at
        // index 1 give 20001.
        jobs.push_back({dir.file("in" + n + ".ogg"), dir.file("a" + n + ".ogg"), dir.file("b" + n + ".ogg"),
                        params[i].frames / 3 + static_cast<long>(i)});
    }
    // Kept in memory because the threaded rounds overwrite the same output paths.
    std::vector<Bytes> alone_first, alone_second;
    for (auto& job : jobs) {
        ASSERT_EQ(cut_ogg_file(CName(job.input), CName(job.first), CName(job.second), job.cut), 0);
        alone_first.push_back(testing_support::read_file(job.first));
        alone_second.push_back(without_serials(testing_support::read_file(job.second)));
    }
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> threads;
        // Each thread writes only its own job, and jobs does not grow here, so the captured
        // references stay valid.
        for (auto& job : jobs)
            threads.emplace_back([&job] {
                job.result = cut_ogg_file(CName(job.input), CName(job.first), CName(job.second), job.cut);
            });
        // Results and output files are read only after every join.
        for (auto& thread : threads) thread.join();
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + ", file " + std::to_string(i));
            EXPECT_EQ(jobs[i].result, 0);
            EXPECT_EQ(testing_support::read_file(jobs[i].first), alone_first[i]);
            EXPECT_EQ(without_serials(testing_support::read_file(jobs[i].second)), alone_second[i]);
        }
    }
    EXPECT_EQ(Kel_Close_Ogg_dll(&handles), 0);
}

}  // namespace
