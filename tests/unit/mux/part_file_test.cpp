/*
 * Checks the file name made for one part of a split output: a table pairs names and indexes with
 * the exact text expected back, and a last test does the same with a name of 1041 characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "mux/part_file.h"

namespace {

struct Naming {
    const char* name;
    int index;
    const char* part;
};

// Only a dot after the last slash counts, so "my.dir/film" gets its index at the end.
TEST(MuxPartFile, PutsTheIndexInFrontOfTheLastDotOfTheFilesName) {
    const Naming cases[] = {
        {"film.ogm", 0, "film0.ogm"},
        {"film.ogm", 1, "film1.ogm"},
        {"dir/film.ogm", 1, "dir/film1.ogm"},
        {"a.b.ogm", 0, "a.b0.ogm"},
        {"film.", 0, "film0."},
        {"film", 1, "film1"},
        {"my.dir/film", 0, "my.dir/film0"},
        {".ogm", 0, "0.ogm"},
        {"dir/.ogm", 1, "dir/1.ogm"},
        {"dir/.hidden.ogm", 1, "dir/.hidden1.ogm"},
        {"dir.d/.ogm", 0, "dir.d/0.ogm"},
        {"x.ogm", 12, "x12.ogm"},
        {"x.ogm", -3, "x-3.ogm"},
    };
    for (const auto& c : cases) EXPECT_EQ(mux::part_file_name(c.name, c.index), c.part) << c.name;
}

TEST(MuxPartFile, NamesOfAnyLength) {
    const std::string base(1000, 'b'), tail = "." + std::string(40, 't');
    EXPECT_EQ(mux::part_file_name((base + tail).c_str(), 1), base + "1" + tail);
}

}  // namespace
