// Failing cuts and muxes on several threads at once, each thread with a
// sink of its own: every sink gets its own call's messages and no other's,
// the mux's from the streaming thread it started too.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "convkit/convkit.h"
#include "platform/messages.h"
#include "support/avi_fixtures.h"
#include "support/files.h"
#include "support/message_capture.h"
#include "support/ogg_fixtures.h"
#include "support/temp_dir.h"

namespace {

using platform::MessageLevel;
using testing_support::CName;
using testing_support::CollectingSink;

// Six jobs read the same AVI and Ogg files at once, in three rounds; each job keeps one sink
// throughout, so its messages pile up in call order and can be compared as one exact list.
TEST(MessageSinkThreads, EachCallsMessagesReachItsOwnSink) {
    OggLibraryHandles handles{};
    ASSERT_EQ(Kel_Init_Ogg_dll(&handles), 0);
    testing_support::TempDir dir;
    testing_support::AviStreamPlan video;
    video.handler = video.compression = "XVID";
    video.frames = testing_support::frames_with_gop(50, 10, 600);
    for (auto& frame : video.frames) frame.head = testing_support::mpeg4_frame_head(frame.key ? 0 : 1, frame.key);
    testing_support::AviPlan plan;
    plan.streams = {video};
    const std::string avi = dir.file("film.avi"), ogg = dir.file("sound.ogg");
    testing_support::write_avi(avi, plan);
    testing_support::VorbisParams params;
    params.frames = 88200;
    testing_support::write_file(ogg, testing_support::encode_vorbis(params).bytes);

    struct Job {
        std::string out;  // in a folder that does not exist: the streaming cannot open it
        CollectingSink sink;
        int cut = 0, mux = 0;
    };
    // Sized once and never grown: the threads hold references to the jobs and pointers to their
    // sinks.
    std::vector<Job> jobs(6);
    // Each job's path differs (missing0, missing1, ...), so a mux message that lands in another
    // job's sink shows there as a foreign path.
    for (std::size_t i = 0; i < jobs.size(); ++i) jobs[i].out = dir.file("missing" + std::to_string(i) + "/film.ogm");
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> threads;
        for (Job& job : jobs)
            threads.emplace_back([&, &job = job] {
                // Made inside the thread and alive across both calls, so the cut and the mux
                // report to the same sink.
                const platform::MessageScope scope(&job.sink);
                job.cut = cut_ogg_file(CName(dir.file("none.ogg")), CName(dir.file("a.ogg")), CName(dir.file("b.ogg")), 1000);
                job.mux = combine_avi_ogg(CName(avi), CName(ogg), CName(job.out), 0);
            });
        // Joined before the next round, which reuses the same jobs: no two threads write to one
        // job's results.
        for (auto& thread : threads) thread.join();
    }
    for (Job& job : jobs) {
        SCOPED_TRACE(job.out);
        // Each round overwrites the codes, so these are the last round's; only the sink keeps all
        // three.
        EXPECT_EQ(job.cut, 1);
        EXPECT_LT(job.mux, 0);
        std::vector<CollectingSink::Message> expected;
        // Two errors a round, the cut's before the mux's: six in all.
        for (int round = 0; round < 3; ++round) {
            expected.emplace_back(MessageLevel::error, "Error opening input file");
            expected.emplace_back(MessageLevel::error, job.out + ": cannot be written (No such file or directory)");
        }
        EXPECT_EQ(job.sink.messages(), expected);
    }
    EXPECT_EQ(Kel_Close_Ogg_dll(&handles), 0);
}

}  // namespace
