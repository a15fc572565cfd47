// Outputs whose names come near MAX_PATH (252 to 259 characters): their
// temporary names, and the second names of files replaced together, stay
// within it, so they are written whole and take their names as shorter
// ones do, through the library's own output and the DLL's AddWaveHeaderToAc3.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "convkit_dll.h"
#include "platform/safe_output.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

using testing_support::CName;
using testing_support::TempDir;

std::string text_of(const std::string& path) {
    const auto bytes = testing_support::read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

std::size_t entries(const TempDir& dir) {
    // Counts what lies directly in the folder, so a temporary file left behind shows up as one
    // entry too many.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
}

// A name in `dir` of `length` characters in all, ending in `ending`.
std::string name_of_length(const TempDir& dir, std::size_t length, const std::string& ending) {
    // The prefix is measured with its separator by taking the one-letter name off again. With a
    // prefix of 40, a length of 252 and the ending a.ogg, the filler is 252 - 40 - 5 = 207
    // letters. The length must exceed prefix and ending together, or the unsigned subtraction
    // wraps.
    const std::size_t folder = dir.file("x").size() - 1;
    return dir.file(std::string(length - folder - ending.size(), 'n') + ending);
}

using AddWaveHeaderToAc3Fn = void(__cdecl*)(char*, char*, AC3_INFO*);

}  // namespace

TEST(SafeOutput, NamesNearMaxPathAreWrittenWhole) {
    TempDir dir;
    // Bounds the prefix at 198 characters, which leaves at least 49 letters of filler at the
    // shortest length, 252.
    ASSERT_LT(dir.file("x").size(), 200u);
    // 259 is the longest name that fits, since MAX_PATH is 260 and counts the terminating null.
    for (const std::size_t length : {252u, 255u, 259u}) {
        SCOPED_TRACE(length);
        const std::string a = name_of_length(dir, length, "a.ogg"), b = name_of_length(dir, length, "b.ogg");
        // Only the first name exists beforehand, so the joint commit has one file to replace and
        // one to create.
        testing_support::write_file(a, std::string("old a"));
        platform::SafeOutput first, second;
        ASSERT_TRUE(first.open(a.c_str()));
        ASSERT_TRUE(second.open(b.c_str()));
        EXPECT_LT(first.temporary_name().size(), static_cast<std::size_t>(MAX_PATH));
        EXPECT_NE(first.temporary_name(), a);
        EXPECT_EQ(text_of(a), "old a") << "nothing written in place";
        std::fputs("new a", first.file());
        std::fputs("new b", second.file());
        platform::SafeOutput* both[2] = {&first, &second};
        std::size_t failed = 9;
        ASSERT_TRUE(platform::SafeOutput::commit_together(both, 2, failed)) << failed;
        EXPECT_EQ(text_of(a), "new a");
        EXPECT_EQ(text_of(b), "new b");
        // Just the two outputs may remain; a leftover temporary or second name would make it
        // three.
        EXPECT_EQ(entries(dir), 2u);
        // Each length needs an empty folder, or the next count would include these files.
        std::filesystem::remove(a);
        std::filesystem::remove(b);
    }
}

TEST(SafeOutput, AddWaveHeaderToAc3WritesNamesNearMaxPath) {
    const auto add_wave_header =
        ConvkitDll::get().bind<AddWaveHeaderToAc3Fn>("?AddWaveHeaderToAc3@@YAXPAD0PAUAC3_INFO@@@Z");
    ASSERT_NE(add_wave_header, nullptr);
    TempDir dir;
    const std::string source = dir.file("in.ac3");
    testing_support::write_file(source, testing_support::Bytes(1000, 0x33));
    for (const std::size_t length : {252u, 259u}) {
        SCOPED_TRACE(length);
        const std::string output = name_of_length(dir, length, ".wav");
        testing_support::write_file(output, std::string("old"));
        AC3_INFO info = {448, 6, 48000};
        add_wave_header(CName(source), CName(output), &info);
        // The function returns nothing, so the file is the only evidence: the 1000 source bytes
        // plus 48 in front.
        EXPECT_EQ(testing_support::read_file(output).size(), 1048u);
        // The source and the output.
        EXPECT_EQ(entries(dir), 2u);
        std::filesystem::remove(output);
    }
}
