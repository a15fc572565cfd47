// The Ogg binding with the real modules in the program's folder, as a host
// that ships ogg.dll, vorbis.dll and vorbisenc.dll beside itself has it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "convkit_dll.h"
#include "support/files.h"
#include "support/temp_dir.h"

using testing_support::CName;
using testing_support::TempDir;

namespace {

const char* const kModules[] = {"ogg.dll", "vorbis.dll", "vorbisenc.dll"};

// The cut runs just past the last backslash, so the folder keeps its separator and a module name
// can be appended directly: C:\kit\test.exe gives C:\kit\.
std::string program_folder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string file(path, length);
    return file.substr(0, file.find_last_of('\\') + 1);
}

std::string module_file(void* module) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(static_cast<HMODULE>(module), path, MAX_PATH);
    return std::string(path, length);
}

// Case is ignored because Windows may report a loaded module's path in another case than the one
// spelled in kModules.
bool same_path(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// No Ogg module in the process: each test starts and ends so.
void expect_no_module_loaded() {
    // GetModuleHandleA takes no reference, so looking a module up here cannot itself keep it
    // loaded.
    for (const char* name : kModules) EXPECT_EQ(GetModuleHandleA(name), nullptr) << name;
}

class OggModules : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in SetUp skips the test body, so no test calls through a null
        // pointer. The module check after these only records a failure, and the body still runs.
        ASSERT_NE(init, nullptr);
        ASSERT_NE(close, nullptr);
        ASSERT_NE(cut, nullptr);
        expect_no_module_loaded();
    }

    exported::KelInitFn init = ConvkitDll::get().bind<exported::KelInitFn>(exported::kKelInit);
    exported::KelCloseFn close = ConvkitDll::get().bind<exported::KelCloseFn>(exported::kKelClose);
    exported::CutOggFileFn cut = ConvkitDll::get().bind<exported::CutOggFileFn>(exported::kCutOggFile);
};

}  // namespace

TEST_F(OggModules, InitLoadsTheThreeFromTheProgramsFolderAndCloseReleasesThem) {
    OggLibraryHandles handles{nullptr, nullptr, nullptr};
    ASSERT_EQ(init(&handles), 0);
    // Copied before the close, so that the record can be compared with what init stored in it.
    void* const loaded[] = {handles.ogg, handles.vorbis, handles.vorbisenc};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(loaded[i], nullptr) << kModules[i];
        EXPECT_TRUE(same_path(module_file(loaded[i]), program_folder() + kModules[i])) << module_file(loaded[i]);
    }
    EXPECT_EQ(close(&handles), 0);
    expect_no_module_loaded();
    // The record keeps the released handles.
    EXPECT_EQ(handles.ogg, loaded[0]);
    // After the close these values may only be compared; they no longer refer to loaded modules.
    EXPECT_EQ(handles.vorbis, loaded[1]);
    EXPECT_EQ(handles.vorbisenc, loaded[2]);
}

TEST_F(OggModules, ASecondInitAfterCloseBindsAgainAndCuts) {
    OggLibraryHandles handles{nullptr, nullptr, nullptr};
    ASSERT_EQ(init(&handles), 0);
    ASSERT_EQ(close(&handles), 0);
    // The close leaves the old handles in the record, so it is cleared to give the second init the
    // same start as the first.
    handles = {nullptr, nullptr, nullptr};
    ASSERT_EQ(init(&handles), 0);
    TempDir dir;
    const std::string first = dir.file("1.ogg"), second = dir.file("2.ogg");
    // The CName temporaries live until the end of the full expression, so the buffers outlast the
    // call.
    EXPECT_EQ(cut(CName(std::string(CONVKIT_SAMPLES_DIR) + "tones.ogg"), CName(first), CName(second), 44100), 0);
    EXPECT_GT(testing_support::read_file(first).size(), 0u);
    EXPECT_GT(testing_support::read_file(second).size(), 0u);
    EXPECT_EQ(close(&handles), 0);
    expect_no_module_loaded();
}

TEST_F(OggModules, ACutAfterCloseAnswersAsWithoutABinding) {
    // The table's entries pointed into the modules the close unloaded.
    OggLibraryHandles handles{nullptr, nullptr, nullptr};
    ASSERT_EQ(init(&handles), 0);
    ASSERT_EQ(close(&handles), 0);
    // Checked before the cut, so that the result below cannot come from modules that stayed
    // loaded.
    expect_no_module_loaded();
    TempDir dir;
    const std::string first = dir.file("1.ogg"), second = dir.file("2.ogg");
    // With no binding the cut returns 1 instead of 0 and creates neither output.
    EXPECT_EQ(cut(CName(std::string(CONVKIT_SAMPLES_DIR) + "tones.ogg"), CName(first), CName(second), 44100), 1);
    EXPECT_FALSE(testing_support::file_exists(first));
    EXPECT_FALSE(testing_support::file_exists(second));
}
