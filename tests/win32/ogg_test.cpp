/*
 * Checks the DLL's Ogg exports in a process where the Ogg modules cannot be found: init answers 1
 * and leaves the handles null, and a cut fails without creating its outputs. The tests take the
 * exports through the shared ConvkitDll and need a program folder without the three modules, since
 * a module found there would change the results. One test also moves the working folder, which
 * belongs to the whole process, for the length of a single init call.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "convkit_dll.h"
#include "support/files.h"
#include "support/temp_dir.h"

using testing_support::CName;
using testing_support::TempDir;

using exported::CutOggFileFn;
using exported::kCutOggFile;
using exported::KelCloseFn;
using exported::KelInitFn;
using exported::kKelClose;
using exported::kKelInit;

namespace {

// The working folder moved to `folder` for one scope.
class InFolder {
public:
    explicit InFolder(const std::string& folder) {
        // The old folder has to be read before the change, since the destructor has no other way
        // to know it.
        GetCurrentDirectoryA(MAX_PATH, previous_);
        SetCurrentDirectoryA(folder.c_str());
    }
    ~InFolder() { SetCurrentDirectoryA(previous_); }

private:
    char previous_[MAX_PATH];
};

}  // namespace

TEST(OggBinding, WithoutTheModulesInitFailsAtTheFirstAndTouchesNothingElse) {
    auto init = ConvkitDll::get().bind<KelInitFn>(kKelInit);
    auto close = ConvkitDll::get().bind<KelCloseFn>(kKelClose);
    ASSERT_NE(init, nullptr);
    ASSERT_NE(close, nullptr);
    OggLibraryHandles handles{nullptr, nullptr, nullptr};
    EXPECT_EQ(init(&handles), 1);
    EXPECT_EQ(handles.ogg, nullptr);
    EXPECT_EQ(handles.vorbis, nullptr);
    EXPECT_EQ(handles.vorbisenc, nullptr);
    // Releasing null handles is refused by the kernel and ignored.
    EXPECT_EQ(close(&handles), 0);
}

TEST(OggBinding, AnOggDllInTheWorkingFolderIsNotLoaded) {
    // A real DLL planted as "ogg.dll": loaded from the working folder, it
    // would fill the ogg field (and be released again when vorbis.dll fails).
    auto init = ConvkitDll::get().bind<KelInitFn>(kKelInit);
    ASSERT_NE(init, nullptr);
    TempDir dir;
    char convkit_path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(ConvkitDll::get().module(), convkit_path, MAX_PATH), 0u);
    // A copy of convkit itself serves as the planted file because it is certain to load in this
    // process; a dummy file would be refused even if the search reached it.
    ASSERT_TRUE(CopyFileA(convkit_path, dir.file("ogg.dll").c_str(), FALSE));
    OggLibraryHandles handles{nullptr, nullptr, nullptr};
    {
        // The block puts the working folder back before `dir` goes: Windows does not remove a
        // folder while it is a process's current one.
        InFolder in(dir.path().string());
        EXPECT_EQ(init(&handles), 1);
    }
    EXPECT_EQ(handles.ogg, nullptr);
}

TEST(OggCut, UnboundLibrariesFailTheCutBeforeAnyFileIsOpened) {
    auto cut = ConvkitDll::get().bind<CutOggFileFn>(kCutOggFile);
    ASSERT_NE(cut, nullptr);
    TempDir dir;
    // The input exists, so a missing file cannot be the reason for the failure expected below.
    testing_support::write_file(dir.file("in.ogg"), std::string("OggS"));
    EXPECT_EQ(cut(CName(dir.file("in.ogg")), CName(dir.file("a.ogg")), CName(dir.file("b.ogg")), 1000), 1);
    EXPECT_FALSE(testing_support::file_exists(dir.file("a.ogg")));
    EXPECT_FALSE(testing_support::file_exists(dir.file("b.ogg")));
}
