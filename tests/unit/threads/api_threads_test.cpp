// The C interface on several threads at once: each thread its own context
// and sink, reading what files hold (whole ones, a cut-short one with
// warnings, one that is no media file), must give each answer and each
// message that the same read gives alone. The tsan preset runs it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "convkit/convkit_api.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

constexpr int kThreads = 8;

void collect(void* user, convkit_level level, const char* message) {
    *static_cast<std::string*>(user) += std::to_string(static_cast<int>(level)) + " " + message + "\n";
}

// One read on `ctx`: the record or the error, then the sink's messages.
std::string read_once(convkit_context* ctx, const std::string& path) {
    std::string messages;
    convkit_set_message_sink(ctx, collect, &messages);
    convkit_media* media = nullptr;
    std::string answer;
    if (convkit_media_read(ctx, path.c_str(), &media) == CONVKIT_OK) {
        answer = convkit_media_json(media);
        convkit_media_free(media);
    } else {
        answer = std::to_string(convkit_last_status(ctx)) + " " + convkit_last_error(ctx);
    }
    convkit_set_message_sink(ctx, nullptr, nullptr);
    return answer + "\n" + messages;
}

TEST(ApiOnThreads, MediaReadsOnTheirOwnContexts) {
    testing_support::TempDir dir;
    const std::string samples = CONVKIT_SAMPLES_DIR;
    const testing_support::Bytes film = testing_support::read_file(samples + "film.avi");
    const std::string half = dir.file("half.avi");
    testing_support::write_file(half, testing_support::Bytes(film.begin(), film.begin() + film.size() / 2));
    const std::string text = dir.file("notes.txt");
    testing_support::write_file(text, std::string("no\n"));
    const std::vector<std::string> files = {samples + "film.avi", samples + "testsrc.avi", samples + "tones.ogg",
                                            samples + "film.ogg", half, text, dir.path().string()};
    std::vector<std::vector<std::string>> answers(kThreads, std::vector<std::string>(files.size()));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            convkit_context* ctx = convkit_context_new();
            for (int round = 0; round < 3; ++round)
                for (std::size_t k = 0; k < files.size(); ++k) {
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
    EXPECT_NE(alone[5].find("\n0 '" + text + "' is neither an AVI nor an Ogg file\n"), std::string::npos) << alone[5];
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(answers[static_cast<std::size_t>(t)], alone) << "thread " << t;
}

}  // namespace
