// File names in a double-byte ANSI code page, the names of a split's parts
// and whether two names lead to one file: Wine takes the code page from the
// locale, and this program runs with Japanese's, 932, where the second byte
// of a character may be 0x5C, the byte of '\'.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "mux/part_file.h"
#include "platform/file_identity.h"

namespace {

struct Naming {
    const char* what;
    std::string name;
    std::string part;
};

TEST(MuxPartNamesCp932, ACharacterWhoseSecondByteIs5CIsNoSeparator) {
    ASSERT_EQ(GetACP(), 932u) << "the program runs Wine with the ANSI code page 932";
    // 表 is 0x95 0x5C, ソ 0x83 0x5C in code page 932.
    const std::string table = "\x95\x5c", so = "\x83\x5c";
    const Naming cases[] = {
        {"a file named 表.ogm", "C:\\films\\" + table + ".ogm", "C:\\films\\" + table + "0.ogm"},
        {"a folder named 表.d, a file without extension", "C:\\" + table + ".d\\film", "C:\\" + table + ".d\\film0"},
        {"a folder ending in ソ", "C:\\x" + so + "\\a.b.ogm", "C:\\x" + so + "\\a.b0.ogm"},
        {"a file whose own name begins with its dot", "C:\\films\\.ogm", "C:\\films\\0.ogm"},
        {"a file named ソ with no extension", "C:\\" + so, "C:\\" + so + "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(mux::part_file_name(c.name.c_str(), 0), c.part) << c.what;
}

// Two names of one file yet to be written are told from its folder and its
// own name, which must be found by characters too.
TEST(FileIdentityCp932, NamesOfAFileNotYetThereInAFolderOfDoubleByteCharacters) {
    ASSERT_EQ(GetACP(), 932u) << "the program runs Wine with the ANSI code page 932";
    const std::string table = "\x95\x5c";
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string folder = std::string(temp) + "convkit-cp932-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string name = folder + "\\" + table + ".ogm";
    EXPECT_TRUE(platform::same_file(name.c_str(), (folder + "\\.\\" + table + ".ogm").c_str()));
    EXPECT_FALSE(platform::same_file(name.c_str(), (folder + "\\" + table + "0.ogm").c_str()));
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
