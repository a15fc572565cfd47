// The renaming that split parts take their names with: on Windows rename()
// refuses an existing target, MoveFileEx replaces it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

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

}  // namespace
