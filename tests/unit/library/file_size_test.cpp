#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "convkit/convkit.h"
#include "library/file_size.h"
#include "support/fifo_writer.h"
#include "support/files.h"
#include "support/temp_dir.h"

using testing_support::Bytes;
using testing_support::CName;
using testing_support::TempDir;

// A folder opens for reading here but not on Windows; both answer as for a
// name that does not exist.
TEST(FileSize, MissingFileOrFolderGivesMinusOneAndLeavesSizeAlone) {
    TempDir dir;
    for (const std::string& name : {dir.file("absent"), dir.path().string(), dir.path().string() + "/."}) {
        // A value that no case would produce, so any write to it shows.
        long size = 12345;
        EXPECT_EQ(getfilesize(CName(name), &size), -1) << name;
        EXPECT_EQ(size, 12345) << name;
    }
}

// A FIFO has no size, and is not opened: without a writer the open would
// wait for one, and a writer waiting would be let into a closed pipe.
TEST(FileSize, FifoGivesMinusOneUnopened) {
    TempDir dir;
    for (bool with_writer : {false, true}) {
        const std::string fifo = dir.file(with_writer ? "written" : "lone");
        std::optional<testing_support::FifoWriter> writer;
        if (with_writer) writer.emplace(fifo, "12345");
        else ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        long size = 12345;
        testing_support::arm_watchdog(20);
        EXPECT_EQ(getfilesize(CName(fifo), &size), -1);
        testing_support::disarm_watchdog();
        EXPECT_EQ(size, 12345);
        if (writer) {
            EXPECT_TRUE(writer->still_waiting());
        }
    }
}

TEST(FileSize, ReportsLengthOfSmallFiles) {
    TempDir dir;
    for (std::size_t length : {0u, 1u, 4095u, 1048577u}) {
        const std::string path = dir.file("f" + std::to_string(length));
        testing_support::write_file(path, Bytes(length, 0x5a));
        long size = -7;
        EXPECT_EQ(getfilesize(CName(path), &size), 0);
        EXPECT_EQ(size, static_cast<long>(length));
    }
}

TEST(FileSize, FilesPastTheSigned32BitRangeStoreMinusOne) {
    TempDir dir;
    struct Case {
        std::uint64_t length;
        long expected;
    } cases[] = {
        {0x7fffffffull, 0x7fffffff},
        {0x80000000ull, -1},
        {0x100000010ull, -1},  // would wrap to 16 if truncated to 32 bits
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("sparse");
        // Sparse, so that lengths of 2 GiB and more need hardly any disk space.
        testing_support::write_sparse_file(path, Bytes{1, 2, 3}, c.length);
        long size = 0;
        EXPECT_EQ(getfilesize(CName(path), &size), 0);
        EXPECT_EQ(size, c.expected) << "length " << c.length;
    }
}

TEST(FileSize, SizeAsInt32Bounds) {
    EXPECT_EQ(library::size_as_int32(-1), -1);
    EXPECT_EQ(library::size_as_int32(0), 0);
    EXPECT_EQ(library::size_as_int32(0x7fffffff), 0x7fffffff);
    // One past the largest signed 32-bit value.
    EXPECT_EQ(library::size_as_int32(0x80000000ll), -1);
}
