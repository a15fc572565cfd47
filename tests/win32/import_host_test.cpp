// A host that links convkit.dll through the kit's MinGW import library
// (libconvkit.dll.a) instead of LoadLibraryA: its calls, made by the names
// g++ gives the declarations of convkit.h, reach the decorated exports.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "convkit/convkit.h"
#include "support/files.h"
#include "support/temp_dir.h"

using testing_support::CName;

TEST(ImportLibrary, TheDllIsLoadedFromTheImportTable) {
    // Loaded before main: the program names it in its import table.
    HMODULE dll = GetModuleHandleA("convkit.dll");
    ASSERT_NE(dll, nullptr);
    using GetVersionFn = char*(__cdecl*)();
    auto bound = reinterpret_cast<GetVersionFn>(
        reinterpret_cast<void*>(GetProcAddress(dll, "?get_version@@YAPADXZ")));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(get_version(), bound()) << "the same constant text";
    EXPECT_STREQ(get_version(), "0.15");
}

TEST(ImportLibrary, FileAndAc3Exports) {
    testing_support::TempDir dir;
    const std::string file = dir.file("eleven");
    testing_support::write_file(file, std::string("eleven byte"));
    long size = -1;
    EXPECT_EQ(getfilesize(CName(file), &size), 0);
    EXPECT_EQ(size, 11);
    EXPECT_EQ(getfilesize(CName(dir.file("absent")), &size), -1);

    AC3_INFO info = {-1, -1, -1};
    EXPECT_EQ(GetAc3Info(CName(std::string(CONVKIT_SAMPLES_DIR) + "noise-5.1-32k.ac3"), &info), 1);
    EXPECT_EQ(info.samplerate, 32000);
}

TEST(ImportLibrary, OggBindingAndCut) {
    OggLibraryHandles handles{nullptr, nullptr, nullptr};
    ASSERT_EQ(Kel_Init_Ogg_dll(&handles), 0);
    testing_support::TempDir dir;
    EXPECT_EQ(cut_ogg_file(CName(std::string(CONVKIT_SAMPLES_DIR) + "tones.ogg"), CName(dir.file("1.ogg")),
                           CName(dir.file("2.ogg")), 44100),
              0);
    EXPECT_GT(testing_support::read_file(dir.file("2.ogg")).size(), 0u);
    EXPECT_EQ(Kel_Close_Ogg_dll(&handles), 0);
}
