/*
 * Calls the version and file-size exports by their decorated names. The size cases share one
 * variable, so their order matters: failed calls must leave its starting value in place before the
 * successful ones overwrite it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "convkit_dll.h"
#include "library/version_text.h"
#include "support/files.h"
#include "support/temp_dir.h"

using testing_support::Bytes;
using testing_support::CName;
using testing_support::TempDir;

namespace {
using GetVersionFn = char*(__cdecl*)();
using GetFileSizeFn = int(__cdecl*)(char*, long*);
}  // namespace

TEST(Library, VersionIsTheSameConstantText) {
    auto get_version = ConvkitDll::get().bind<GetVersionFn>(exported::kGetVersion);
    ASSERT_NE(get_version, nullptr);
    char* first = get_version();
    EXPECT_STREQ(first, CONVKIT_VERSION_TEXT);
    // Compares addresses, not text: both calls must return the same pointer.
    EXPECT_EQ(get_version(), first);
}

TEST(Library, FileSizeCases) {
    auto getfilesize = ConvkitDll::get().bind<GetFileSizeFn>(exported::kGetFileSize);
    ASSERT_NE(getfilesize, nullptr);
    TempDir dir;
    long size = 12345;
    EXPECT_EQ(getfilesize(CName(dir.file("absent")), &size), -1);
    EXPECT_EQ(size, 12345);
    EXPECT_EQ(getfilesize(CName(dir.path().string()), &size), -1) << "a folder";
    EXPECT_EQ(size, 12345);

    testing_support::write_file(dir.file("empty"), Bytes{});
    EXPECT_EQ(getfilesize(CName(dir.file("empty")), &size), 0);
    EXPECT_EQ(size, 0);

    testing_support::write_file(dir.file("small"), Bytes(4097, 1));
    EXPECT_EQ(getfilesize(CName(dir.file("small")), &size), 0);
    EXPECT_EQ(size, 4097);

    // The size is 4 GiB plus 16 bytes, too large for Windows' 32-bit long. Its low 32 bits alone
    // would read as 16; the call must succeed and store -1 instead.
    testing_support::write_sparse_file(dir.file("big"), Bytes{1}, 0x100000010ull);
    EXPECT_EQ(getfilesize(CName(dir.file("big")), &size), 0);
    EXPECT_EQ(size, -1);
}
