// The exported functions called on several threads at once, each on its own
// files, give what each call gives alone. The tsan preset runs these (and
// the cut's) under ThreadSanitizer.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../codecs/names_array.h"
#include "convkit/convkit.h"
#include "support/ac3_fixtures.h"
#include "support/avi_fixtures.h"
#include "support/credits_fixtures.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/temp_dir.h"

namespace {

using testing_support::CName;

// Calls the library's exported functions from six threads at once and compares the results with a
// run on one thread. Each test writes its input files, wraps its calls in jobs that return what
// they found as text, and hands the jobs to expect_same_on_threads. The jobs capture by value and
// share only inputs that they read, while those that write files put the thread's id in the output
// name. That id must stay out of the returned text, since a job has to give the same answer on
// every thread.
constexpr int kThreads = 6;

// Each thread gives every job's answer, starting at its own job; all must be
// the answers of the jobs run alone, in order. The threads go first, so that
// whatever a first call sets up is set up under them.
void expect_same_on_threads(const std::vector<std::function<std::string()>>& jobs) {
    // Sized before any thread starts: each thread writes only its own row, so no lock is needed
    // and nothing is reallocated under a running thread.
    std::vector<std::vector<std::string>> answers(kThreads, std::vector<std::string>(jobs.size()));
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it while the threads run.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t k = 0; k < jobs.size(); ++k) {
                // The offset makes different jobs overlap. With 4 jobs, thread 5 takes 1, 2, 3, 0
                // and begins on the same job as thread 1. An empty list never gets here, so there
                // is no division by zero.
                const std::size_t job = (k + static_cast<std::size_t>(t)) % jobs.size();
                answers[static_cast<std::size_t>(t)][job] = jobs[job]();
            }
        });
    // All rows must be complete before they are read below, and the run alone must not overlap
    // with the threads.
    for (auto& thread : threads) thread.join();
    std::vector<std::string> alone;
    // This is each job's seventh run, so a job must be repeatable and must not use up its input.
    for (const auto& job : jobs) alone.push_back(job());
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(answers[static_cast<std::size_t>(t)], alone) << "thread " << t;
}

TEST(ExportsOnThreads, Ac3Probes) {
    testing_support::TempDir dir;
    std::vector<std::function<std::string()>> jobs;
    int n = 0;
    for (const auto& c : testing_support::probe_cases()) {
        const std::string source = dir.file("in" + std::to_string(n) + ".ac3");
        testing_support::write_file(source, c.stream);
        jobs.push_back([source] {
            // Zeroed so that the fields have a defined value in the answer even when the probe
            // fills none of them.
            AC3_INFO info{};
            const int found = GetAc3Info(CName(source), &info);
            // Each thread wraps into its own output.
            const std::string output =
                source + "." + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + ".wav";
            AddWaveHeaderToAc3(CName(source), CName(output), nullptr);
            const testing_support::Bytes wave = testing_support::read_file(output);
            std::remove(output.c_str());
            // Offset 28 of a plain WAV header is the byte rate. Together with the file's size it
            // brings the written header into the answer without the output's name.
            return std::to_string(found) + " " + std::to_string(info.bitrate) + " " + std::to_string(info.channels) +
                   " " + std::to_string(info.samplerate) + " " + std::to_string(wave.size()) + " " +
                   std::to_string(testing_support::le32_at(wave, 28));
        });
        ++n;
    }
    expect_same_on_threads(jobs);
}

TEST(ExportsOnThreads, AviQueries) {
    testing_support::TempDir dir;
    std::vector<std::function<std::string()>> jobs;
    for (int n = 0; n < 4; ++n) {
        const std::string path = dir.file("f" + std::to_string(n) + ".avi");
        testing_support::AviPlan plan;
        testing_support::AviStreamPlan video;
        video.handler = video.compression = "MJPG";  // every non-empty frame is a key frame
        // The arguments change with n (200, 250, 300, 350 and 900 to 1200), so the files differ
        // and an answer taken from another thread's file would show.
        video.frames = testing_support::frames_with_gop(200 + 50 * static_cast<std::size_t>(n), 10, 900 + 100 * n);
        plan.streams = {video};
        // Files 1 and 3 get an OpenDML index, 0 and 2 an idx1, so both kinds are read at the same
        // time.
        plan.index = n % 2 ? testing_support::AviIndex::opendml : testing_support::AviIndex::idx1_movi_relative;
        testing_support::write_avi(path, plan);
        jobs.push_back([path] {
            double rate = 0, key_rate = 0;
            // Fixed start values keep the answer the same from run to run even if a call leaves an
            // output unset.
            long count = 0, duration = 0, key = -9, frame = -9;
            get_avi_info(CName(path), &rate, &count, &duration);
            get_nearest_keyframe(CName(path), 3, &key, &key_rate);
            filesize2frame(CName(path), 60000, 128, &frame);
            return std::to_string(rate) + " " + std::to_string(count) + " " + std::to_string(duration) + " " +
                   std::to_string(key) + " " + std::to_string(frame);
        });
    }
    expect_same_on_threads(jobs);
}

TEST(ExportsOnThreads, EndCredits) {
    testing_support::TempDir dir;
    std::vector<std::function<std::string()>> jobs;
    // The first two films have the same block runs and differ only in the fields that the second
    // adds.
    const testing_support::CreditsFilm films[] = {
        {testing_support::block_runs({{70, 1000}, {30, 100}}), 10, 100},
        {testing_support::block_runs({{70, 1000}, {30, 100}}), 10, 100, true, 5},
        {testing_support::block_runs({{400, 700}, {90, 80}}), 3, 40},
    };
    int n = 0;
    for (const auto& film : films) {
        const std::string path = dir.file("f" + std::to_string(n++) + ".log");
        testing_support::write_credits_log_file(path, film);
        jobs.push_back([path] {
            long start = -9, last = -9;
            get_endcredits_pos(CName(path), &start, &last, 11, 0);
            return std::to_string(start) + " " + std::to_string(last);
        });
    }
    expect_same_on_threads(jobs);
}

TEST(ExportsOnThreads, CompressorLists) {
    std::vector<std::function<std::string()>> jobs;
    // Both functions have the same signature, so one job body serves both. They take no file: each
    // call gets only an array of its own to fill.
    for (int (*list)(char**) : {GetCodecs, GetCodecInfo})
        jobs.push_back([list] {
            codecs_testing::NamesArray names(4096 + 4);
            const int count = list(names.data());
            // The count leads and the names follow in the order listed, so a missing name or a
            // changed order makes the answers differ.
            std::string all = std::to_string(count);
            for (const auto& name : names.texts(count)) all += "\n" + name;
            return all;
        });
    expect_same_on_threads(jobs);
}

// Each call runs its graph on a streaming thread of its own.
TEST(ExportsOnThreads, Muxes) {
    testing_support::TempDir dir;
    std::vector<std::function<std::string()>> jobs;
    for (int n = 0; n < 3; ++n) {
        const std::string avi = dir.file("f" + std::to_string(n) + ".avi"), ogg = dir.file("f" + std::to_string(n) + ".ogg");
        testing_support::AviPlan plan;
        testing_support::AviStreamPlan video;
        video.frames = testing_support::frames_with_gop(40 + 10 * static_cast<std::size_t>(n), 10, 300);
        plan.streams = {video};
        testing_support::write_avi(avi, plan);
        testing_support::VorbisParams params;
        params.frames = 30000 + 20000 * n;
        params.seed = static_cast<unsigned>(n + 1);
        testing_support::write_file(ogg, testing_support::encode_vorbis(params).bytes);
        jobs.push_back([avi, ogg, n] {
            // Each thread writes its own output, whole or split.
            const std::string out =
                avi + "." + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + ".ogm";
            // Only the third job passes 1000 and gets a split output; the other two pass 0.
            const int result = combine_avi_ogg(CName(avi), CName(ogg), CName(out), n == 2 ? 1000 : 0);
            std::string answer = std::to_string(result);
            // Part -1 is the output name itself. Parts 0 and 1 put the number before the
            // extension, so x.ogm gives x0.ogm and x1.ogm.
            for (int part = -1; part < 2; ++part) {
                const std::string name = part < 0 ? out : out.substr(0, out.size() - 4) + std::to_string(part) + ".ogm";
                // A file that is not there counts as empty, so the answer also records which of
                // the three names were written.
                const testing_support::Bytes bytes =
                    testing_support::file_exists(name) ? testing_support::read_file(name) : testing_support::Bytes{};
                std::remove(name.c_str());
                // The size and hash stand for the whole content, so the muxer must write the same
                // bytes on every run, not just a file of equal length.
                answer += " " + std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(
                                                                          std::string(bytes.begin(), bytes.end())));
            }
            return answer;
        });
    }
    expect_same_on_threads(jobs);
}

}  // namespace
