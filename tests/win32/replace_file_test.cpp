// The renaming that split parts take their names with: on Windows rename()
// refuses an existing target, MoveFileEx replaces it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/replace_file.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

// Turns the bytes into text, so that a failed comparison prints readable contents.
std::string text_of(const std::string& path) {
    const auto bytes = testing_support::read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(ReplaceFile, ReplacesAFileThatPlainRenameRefuses) {
    testing_support::TempDir dir;
    const std::string from = dir.file("film.ogm"), to = dir.file("film0.ogm");
    testing_support::write_file(from, std::string("new"));
    testing_support::write_file(to, std::string("old"));
    // Proves the premise first: plain rename fails while the target exists. It also leaves both
    // files in place, so replace_file starts from the same pair.
    EXPECT_NE(std::rename(from.c_str(), to.c_str()), 0);
    EXPECT_TRUE(platform::replace_file(from.c_str(), to.c_str()));
    EXPECT_FALSE(testing_support::file_exists(from));
    EXPECT_EQ(text_of(to), "new");
}

TEST(ReplaceFile, FailsOnAFolderAndLeavesBothNames) {
    testing_support::TempDir dir;
    const std::string from = dir.file("film.ogm"), to = dir.file("film0.ogm");
    testing_support::write_file(from, std::string("new"));
    // A folder holds the target name, which MoveFileEx does not replace even when told to replace
    // files.
    std::filesystem::create_directory(to);
    EXPECT_FALSE(platform::replace_file(from.c_str(), to.c_str()));
    // The source must survive the failure, or its contents would be left under neither name.
    EXPECT_EQ(text_of(from), "new");
    EXPECT_TRUE(std::filesystem::is_directory(to));
}

// Calls writing one output name on several threads each put a file of
// their own in place over it: every replacement succeeds, and the name
// holds one of the files whole.
TEST(ReplaceFile, ConcurrentReplacementsOfOneNameAllSucceed) {
    testing_support::TempDir dir;
    const std::string to = dir.file("out.wav");
    testing_support::write_file(to, std::string("old"));
    constexpr int kThreads = 8, kRounds = 40;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const std::string from = dir.file("out.wav." + std::to_string(t) + ".part");
                testing_support::write_file(from, std::string(1000, static_cast<char>('a' + t)));
                if (!platform::replace_file(from.c_str(), to.c_str())) ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
    const std::string text = text_of(to);
    ASSERT_EQ(text.size(), 1000u);
    EXPECT_EQ(text, std::string(1000, text[0]));
}

}  // namespace
