// The C interface on several threads at once: each thread its own context
// and sink, reading what files hold (whole ones, a cut-short one with
// warnings, one that is no media file), cutting, wrapping, finding credits,
// must give each answer and each message that the same call gives alone.
// The tsan preset runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "convkit/convkit_api.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

// Each test below starts this many threads, lets each one write only its own element of a vector
// sized beforehand, joins them all, and then does the same work once on the main thread for
// comparison. The elements are distinct and the vector does not grow while threads run, so the
// tests need no lock.
constexpr int kThreads = 8;

// Appends one line per message, the level as a number first: level 1 with the text "abc" gives "1
// abc" and a newline. It takes no lock, so a string must belong to a single context that is used
// by one thread at a time. The tests search for this exact layout.
void collect(void* user, convkit_level level, const char* message) {
    *static_cast<std::string*>(user) += std::to_string(static_cast<int>(level)) + " " + message + "\n";
}

// One read on `ctx`: the record or the error, then the sink's messages.
std::string read_once(convkit_context* ctx, const std::string& path) {
    std::string messages;
    // The sink gets the address of a local string, so it has to be taken off again before this
    // function returns; the caller goes on using the context.
    convkit_set_message_sink(ctx, collect, &messages);
    convkit_media* media = nullptr;
    std::string answer;
    if (convkit_media_read(ctx, path.c_str(), &media) == CONVKIT_OK) {
        // The assignment copies the record into the string, so the answer outlives the media freed
        // on the next line.
        answer = convkit_media_json(media);
        convkit_media_free(media);
    } else {
        // The status and text of the failure are picked up before any other call is made on the
        // context.
        answer = std::to_string(convkit_last_status(ctx)) + " " + convkit_last_error(ctx);
    }
    convkit_set_message_sink(ctx, nullptr, nullptr);
    // The newline stands before the messages even when there are none or just one, so a search for
    // a newline followed by a level also finds the first message.
    return answer + "\n" + messages;
}

// Every thread reads the same seven paths, and its row of answers must equal the row read alone,
// record or error and messages together.
TEST(ApiOnThreads, MediaReadsOnTheirOwnContexts) {
    testing_support::TempDir dir;
    const std::string samples = CONVKIT_SAMPLES_DIR;
    const testing_support::Bytes film = testing_support::read_file(samples + "film.avi");
    const std::string half = dir.file("half.avi");
    // The size is divided as an integer, so an odd size rounds down; the copy is the film's
    // opening bytes and stops wherever the middle happens to fall.
    testing_support::write_file(half, testing_support::Bytes(film.begin(), film.begin() + film.size() / 2));
    const std::string text = dir.file("notes.txt");
    testing_support::write_file(text, std::string("no\n"));
    // The order matters to the checks below: index 4 is the half film and index 5 the text file.
    // The last entry is the folder itself, which is compared between the threads and the lone run
    // like the others.
    const std::vector<std::string> files = {samples + "film.avi", samples + "testsrc.avi", samples + "tones.ogg",
                                            samples + "film.ogg", half, text, dir.path().string()};
    // One row per thread and one column per file, all made before the first thread starts.
    std::vector<std::vector<std::string>> answers(kThreads, std::vector<std::string>(files.size()));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            convkit_context* ctx = convkit_context_new();
            // Later rounds overwrite earlier ones, so the comparison sees the third answer for
            // each file, given by a context that has already met warnings and errors.
            for (int round = 0; round < 3; ++round)
                for (std::size_t k = 0; k < files.size(); ++k) {
                    // Each thread starts at another file, so that different reads overlap. With
                    // seven files, thread 2 begins at index 2 and reaches index 0 when k is 5;
                    // thread 7 wraps round to index 0 like thread 0.
                    const std::size_t file = (k + static_cast<std::size_t>(t)) % files.size();
                    answers[static_cast<std::size_t>(t)][file] = read_once(ctx, files[file]);
                }
            convkit_context_free(ctx);
        });
    for (auto& thread : threads) thread.join();
    convkit_context* ctx = convkit_context_new();
    std::vector<std::string> alone;
    for (const std::string& file : files) alone.push_back(read_once(ctx, file));
    convkit_context_free(ctx);
    // The cut-short film warns and the text file fails: both reach the sink.
    EXPECT_NE(alone[4].find("\n1 '" + half + "': "), std::string::npos) << alone[4];
    // The leading 0 is the message's level as the sink wrote it, not the status, which opens the
    // answer.
    EXPECT_NE(alone[5].find("\n0 '" + text + "' is neither an AVI nor an Ogg file\n"), std::string::npos) << alone[5];
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(answers[static_cast<std::size_t>(t)], alone) << "thread " << t;
}

// Cuts of one file on threads at once, each into its own outputs, the
// first of them cancelled from the progress callback: the same halves as
// alone, and the cancelled one leaves nothing.
TEST(ApiOnThreads, CutsOnTheirOwnContexts) {
    testing_support::TempDir dir;
    const std::string tones = std::string(CONVKIT_SAMPLES_DIR) + "tones.ogg";
    // Makes one cut and sums it up as text: the status, both sizes if there is a cut, then whether
    // either output exists. The file names stay out of the text, so runs under different names can
    // be compared.
    const auto cut_sizes = [&](const std::string& name, bool cancel) {
        convkit_context* ctx = convkit_context_new();
        // The callback asks to stop by returning 1 once half the work is done: of 100, a report of
        // 49 gives 98 and goes on, while 50 gives 100 and stops. Doubling the done part avoids the
        // rounding that halving an odd total would bring.
        if (cancel)
            convkit_set_progress(ctx, [](void*, int64_t done, int64_t total) { return done * 2 >= total ? 1 : 0; },
                                 nullptr);
        const std::string first = dir.file(name + "-1.ogg"), second = dir.file(name + "-2.ogg");
        convkit_cut* cut = nullptr;
        const convkit_status status = convkit_ogg_cut(ctx, tones.c_str(), first.c_str(), second.c_str(), 66150, &cut);
        std::string answer = std::to_string(status);
        if (cut != nullptr)
            answer += " " + std::to_string(convkit_cut_first_size(cut)) + " " + std::to_string(convkit_cut_second_size(cut));
        convkit_cut_free(cut);
        convkit_context_free(ctx);
        // This must look before the two removals below. One file left of the pair is enough to
        // give " files".
        answer += std::filesystem::exists(first) || std::filesystem::exists(second) ? " files" : " none";
        // Removing a file that is not there only returns false, so the cancelled run passes
        // through here as well.
        std::filesystem::remove(first);
        std::filesystem::remove(second);
        return answer;
    };
    std::vector<std::string> answers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] { answers[static_cast<std::size_t>(t)] = cut_sizes("t" + std::to_string(t), t == 0); });
    for (auto& thread : threads) thread.join();
    // The match is exact, so a cancelled cut must also hand back no cut object; its sizes would
    // otherwise stand between the status and " none".
    EXPECT_EQ(answers[0], std::to_string(CONVKIT_ERROR_CANCELLED) + " none");
    const std::string alone = cut_sizes("alone", false);
    // Without this check, a cut that failed in the same way everywhere would pass the comparison
    // below.
    EXPECT_EQ(alone.substr(0, 2), "0 ");
    // Starts at 1 because thread 0 was the cancelled one.
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(answers[static_cast<std::size_t>(t)], alone) << "thread " << t;
}

// The AVI answers, the compressor lists and the WAVE wrap on threads at
// once, each its own context and output: the records they give alone.
TEST(ApiOnThreads, AviAnswersListsAndWrapsOnTheirOwnContexts) {
    testing_support::TempDir dir;
    const std::string samples = CONVKIT_SAMPLES_DIR;
    const std::string film = samples + "film.avi", ac3 = samples + "noise-5.1-32k.ac3";
    // Joins the records of several calls on one context into one text. A call that fails adds
    // nothing, so a failure on one thread alone shows up as a shorter answer.
    auto records = [&](const std::string& name) {
        convkit_context* ctx = convkit_context_new();
        std::string answer;
        convkit_avi* avi = nullptr;
        if (convkit_avi_read(ctx, film.c_str(), &avi) == CONVKIT_OK) answer += convkit_avi_json(avi);
        convkit_avi_free(avi);
        convkit_keyframe* keyframe = nullptr;
        if (convkit_avi_keyframe(ctx, film.c_str(), 3, 1, &keyframe) == CONVKIT_OK)
            answer += convkit_keyframe_json(keyframe);
        convkit_keyframe_free(keyframe);
        convkit_budget* budget = nullptr;
        if (convkit_avi_size_to_frame(ctx, film.c_str(), 100000, 64, 1, &budget) == CONVKIT_OK)
            answer += convkit_budget_json(budget);
        convkit_budget_free(budget);
        for (int graph = 0; graph < 2; ++graph) {
            convkit_codecs* codecs = nullptr;
            if (convkit_codecs_list(ctx, graph, &codecs) == CONVKIT_OK) answer += convkit_codecs_json(codecs);
            convkit_codecs_free(codecs);
        }
        // The output's name differs from thread to thread; its record's figures do not.
        convkit_wav* wav = nullptr;
        // Threads run this at the same time in one folder, so each needs an output name of its
        // own.
        const std::string output = dir.file(name + ".wav");
        if (convkit_ac3_to_wav(ctx, ac3.c_str(), output.c_str(), -1, -1, &wav) == CONVKIT_OK)
            answer += std::to_string(convkit_wav_data_size(wav)) + " " +
                      std::to_string(testing_support::read_file(output).size());
        convkit_wav_free(wav);
        convkit_context_free(ctx);
        return answer;
    };
    std::vector<std::string> answers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] { answers[static_cast<std::size_t>(t)] = records("t" + std::to_string(t)); });
    for (auto& thread : threads) thread.join();
    const std::string alone = records("alone");
    // Failed calls leave no trace in the text, so equal answers alone would not show that the key
    // frame and the compressor lists were ever there; these two searches do.
    EXPECT_NE(alone.find("\"key_frame\": "), std::string::npos) << alone;
    EXPECT_NE(alone.find("\"compressors\": "), std::string::npos) << alone;
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(answers[static_cast<std::size_t>(t)], alone) << "thread " << t;
}

// End credits from a log and from a film, each with its plot, the key
// frame at a frame and a file's size on threads at once, the first
// thread's film search cancelled from its progress callback: the records
// and plots they give alone, and the cancelled search leaves no plot.
TEST(ApiOnThreads, CreditsAndFramesOnTheirOwnContexts) {
    testing_support::TempDir dir;
    const std::string samples = CONVKIT_SAMPLES_DIR;
    const std::string film = samples + "film.avi", log = samples + "credits.log";
    // Works on its own copy of the text and resumes behind each replacement, so a replacement that
    // contains the searched text is not replaced again. The searched text must not be empty: that
    // would match at every position and the loop would never end.
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    // The plot's path differs from run to run and appears in the records, so it is swapped for a
    // fixed word before they are joined; the plot itself is compared by its size.
    auto records = [&](const std::string& name, bool cancel) {
        convkit_context* ctx = convkit_context_new();
        std::string answer;
        convkit_credits_settings settings;
        // The defaults have to be filled in first, since the fields set below would otherwise be
        // overwritten.
        convkit_credits_default_settings(&settings);
        const std::string plot = dir.file(name + ".svg");
        // The settings hold only a pointer into the string, which must stay alive and unchanged
        // until the film search below has finished.
        settings.plot = plot.c_str();
        settings.fps = 25;
        convkit_credits* credits = nullptr;
        if (convkit_credits_from_log(ctx, log.c_str(), &settings, &credits) == CONVKIT_OK)
            answer += replaced(convkit_credits_json(credits), plot, "PLOT") +
                      std::to_string(testing_support::read_file(plot).size());
        convkit_credits_free(credits);
        // The film search uses the same plot name. With the log's plot gone, the later check for
        // the file speaks of the film search alone.
        std::filesystem::remove(plot);
        settings.fps = 0;
        // Set only now, so that the log search before it runs to its end on the cancelled thread
        // too.
        if (cancel)
            convkit_set_progress(ctx, [](void*, int64_t done, int64_t total) { return done * 2 >= total ? 1 : 0; },
                                 nullptr);
        const convkit_status status = convkit_credits_from_film(ctx, film.c_str(), &settings, &credits);
        answer += std::to_string(status);
        if (status == CONVKIT_OK)
            answer += replaced(convkit_credits_json(credits), plot, "PLOT") +
                      std::to_string(testing_support::read_file(plot).size());
        answer += std::filesystem::exists(plot) ? " plot" : " none";
        convkit_credits_free(credits);
        std::filesystem::remove(plot);
        // Takes the cancelling callback off, so that it cannot stop the calls that follow on the
        // same context.
        convkit_set_progress(ctx, nullptr, nullptr);
        convkit_keyframe* keyframe = nullptr;
        if (convkit_avi_keyframe_at_frame(ctx, film.c_str(), 30, &keyframe) == CONVKIT_OK)
            answer += convkit_keyframe_json(keyframe);
        convkit_keyframe_free(keyframe);
        convkit_filesize* size = nullptr;
        if (convkit_filesize_read(ctx, film.c_str(), &size) == CONVKIT_OK) answer += convkit_filesize_json(size);
        convkit_filesize_free(size);
        convkit_context_free(ctx);
        return answer;
    };
    std::vector<std::string> answers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] { answers[static_cast<std::size_t>(t)] = records("t" + std::to_string(t), t == 0); });
    for (auto& thread : threads) thread.join();
    const std::string alone = records("alone", false);
    EXPECT_NE(alone.find("\"log_format\": \"statistics\""), std::string::npos) << alone;
    EXPECT_NE(alone.find("\"source\": \"film\""), std::string::npos) << alone;
    EXPECT_NE(alone.find("\"size_bytes\": "), std::string::npos) << alone;
    // The log's record comes before this piece and the key frame's after it, hence a search and
    // not a comparison of the whole answer.
    const std::string cancelled = std::to_string(CONVKIT_ERROR_CANCELLED) + " none";
    EXPECT_NE(answers[0].find(cancelled), std::string::npos) << answers[0];
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(answers[static_cast<std::size_t>(t)], alone) << "thread " << t;
}

}  // namespace

namespace {

// OGM authoring jobs and reads of what files hold on threads at once, each
// thread its own context and outputs, one job cancelled from its progress
// callback: the records, bytes and messages of each as alone, and the
// cancelled one leaves nothing.
TEST(ApiOnThreads, AuthoringJobsAndReadsOnTheirOwnContexts) {
    testing_support::TempDir dir;
    const std::string samples = CONVKIT_SAMPLES_DIR;
    const std::string film = samples + "film.avi", tones = samples + "tones.ogg";
    const std::string srt = dir.file("film.srt");
    // The first block is a proper cue; the closing "no cue" is not, and brings the warning that is
    // looked for below.
    testing_support::write_file(srt, std::string("1\n00:00:01,000 --> 00:00:02,000\nhello\n\nno cue\n"));
    const auto author = [&](const std::string& name, bool cancel) {
        convkit_context* ctx = convkit_context_new();
        std::string messages;
        // The sink stays on until the context is freed, and the string is read only after that, so
        // it holds the messages of every step.
        convkit_set_message_sink(ctx, collect, &messages);
        if (cancel)
            convkit_set_progress(ctx, [](void*, int64_t done, int64_t total) { return done * 2 >= total ? 1 : 0; },
                                 nullptr);
        // A folder for each run lets the emptiness check at the end find any leftover, whatever
        // its name.
        const std::filesystem::path folder = dir.path() / name;
        std::filesystem::create_directory(folder);
        const std::string out = (folder / "film.ogm").string();
        convkit_mux_job* job = nullptr;
        std::string answer;
        // The steps run in order and the first failure skips the rest, planning and running
        // included; the answer then lacks its "planned" line.
        if (convkit_mux_job_new(ctx, film.c_str(), tones.c_str(), out.c_str(), &job) == CONVKIT_OK &&
            convkit_mux_job_set_language(ctx, job, 1, "eng") == CONVKIT_OK &&
            convkit_mux_job_add_subtitles(ctx, job, srt.c_str(), nullptr) == CONVKIT_OK &&
            convkit_mux_job_split_into_parts(ctx, job, 2) == CONVKIT_OK) {
            convkit_mux_plan* plan = nullptr;
            if (convkit_mux_plan_job(ctx, job, &plan) == CONVKIT_OK)
                answer += std::to_string(convkit_mux_plan_part_count(plan)) + " planned\n";
            convkit_mux_plan_free(plan);
            convkit_mux* mux = nullptr;
            answer += std::to_string(convkit_mux_run(ctx, job, &mux)) + "\n";
            // For the cancelled run this loop must add nothing: the check below expects the film's
            // record directly after the status line.
            for (std::size_t i = 0; i < convkit_mux_output_count(mux); ++i) {
                convkit_mux_part part{};
                convkit_mux_output(mux, i, &part);
                answer += std::to_string(part.frame_count) + " " +
                          std::to_string(testing_support::read_file(part.name).size()) + "\n";
                // Each listed part is removed once measured, so whatever remains in the folder is
                // something the run did not report.
                std::filesystem::remove(part.name);
            }
            convkit_mux_free(mux);
        }
        convkit_mux_job_free(job);
        convkit_media* media = nullptr;
        // Reads the film on the context that has just run the job, with its callback still set;
        // the cancelled thread is expected to get the record here too.
        if (convkit_media_read(ctx, film.c_str(), &media) == CONVKIT_OK) answer += convkit_media_json(media);
        convkit_media_free(media);
        convkit_context_free(ctx);
        const bool left = !std::filesystem::is_empty(folder);
        return answer + "\n" + messages + (left ? "files left" : "");
    };
    std::vector<std::string> answers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t] { answers[static_cast<std::size_t>(t)] = author("t" + std::to_string(t), t == 0); });
    for (auto& thread : threads) thread.join();
    const std::string alone = author("alone", false);
    // Reads as two parts planned, status 0 for the run, and a first part of 100 frames, followed
    // by its size in bytes.
    EXPECT_NE(alone.find("2 planned\n0\n100 "), std::string::npos) << alone;
    EXPECT_NE(alone.find("\n1 '" + srt + "': "), std::string::npos) << alone;
    // The opening brace belongs to the film's record, so this shows both that no part was listed
    // and that the context still worked after the cancelling.
    EXPECT_NE(answers[0].find("2 planned\n" + std::to_string(CONVKIT_ERROR_CANCELLED) + "\n{"), std::string::npos)
        << answers[0];
    EXPECT_EQ(answers[0].find("files left"), std::string::npos) << answers[0];
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(answers[static_cast<std::size_t>(t)], alone) << "thread " << t;
}

}  // namespace
