#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mux/part_file.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

using testing_support::file_exists;
using testing_support::write_file;

struct Naming {
    const char* name;
    int index;
    const char* part;
};

TEST(PartFile, PutsTheIndexInFrontOfTheLastDotOfTheFilesName) {
    const Naming cases[] = {
        {"film.ogm", 0, "film0.ogm"},
        {"film.ogm", 1, "film1.ogm"},
        {"dir/film.ogm", 1, "dir/film1.ogm"},
        {"a.b.ogm", 0, "a.b0.ogm"},
        {"film.", 0, "film0."},
        {"film", 1, "film1"},
        {"my.dir/film", 0, "my.dir/film0"},
        {".ogm", 0, ".ogm0"},
        {"dir/.ogm", 1, "dir/.ogm1"},
        {"x.ogm", 12, "x12.ogm"},
        {"x.ogm", -3, "x-3.ogm"},
    };
    for (const auto& c : cases) EXPECT_EQ(mux::part_file_name(c.name, c.index), c.part) << c.name;
}

TEST(PartFile, NamesOfAnyLength) {
    const std::string base(1000, 'b'), tail = "." + std::string(40, 't');
    EXPECT_EQ(mux::part_file_name((base + tail).c_str(), 1), base + "1" + tail);
}

TEST(PartFile, RenamesLongNamesAndReplacesWhatIsThere) {
    testing_support::TempDir dir;
    // A path past the 256 bytes fixed buffers once held, in folders whose
    // names each stay within the file system's limit.
    std::filesystem::path folder = dir.path();
    for (int k = 0; k < 3; ++k) folder /= std::string(200, static_cast<char>('a' + k));
    std::filesystem::create_directories(folder);
    const std::string name = (folder / "film.with-a-long-extension").string();
    const std::string part = (folder / "film1.with-a-long-extension").string();
    ASSERT_GT(name.size(), 600u);
    write_file(name, std::string("new"));
    write_file(part, std::string("old"));
    EXPECT_EQ(mux::rename_part_file(name.c_str(), 1), 0);
    EXPECT_FALSE(file_exists(name));
    const auto bytes = testing_support::read_file(part);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
    EXPECT_EQ(mux::rename_part_file(name.c_str(), 1), -1);  // gone now
}

}  // namespace
