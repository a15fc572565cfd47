/*
 * Checks the export table of the DLL held by the shared ConvkitDll instance: listed functions
 * resolve to one address by name and by ordinal, three undecorated names resolve to nothing, and a
 * further load and unload succeeds around a short-lived thread.
 */
#include <gtest/gtest.h>

#include "convkit_dll.h"

namespace {

struct ExportRow {
    int ordinal;
    const char* name;
};

const ExportRow kBuiltExports[] = {
#include "built_exports.inc"
};

DWORD WINAPI do_nothing(LPVOID) { return 0; }

}  // namespace

TEST(Exports, EveryBuiltFunctionBindsByNameAndOrdinalAlike) {
    const ConvkitDll& dll = ConvkitDll::get();
    for (const auto& row : kBuiltExports) {
        FARPROC by_name = dll.address(row.name);
        FARPROC by_ordinal = GetProcAddress(dll.module(), MAKEINTRESOURCEA(row.ordinal));
        // Two null addresses would compare equal below, so a row missing both ways is caught only
        // here.
        EXPECT_NE(by_name, nullptr) << row.name;
        EXPECT_EQ(by_name, by_ordinal) << row.name << " @" << row.ordinal;
    }
}

TEST(Exports, UndecoratedCxxNamesAreNotExported) {
    const ConvkitDll& dll = ConvkitDll::get();
    EXPECT_EQ(dll.address("_Z11get_versionv"), nullptr);
    EXPECT_EQ(dll.address("get_version"), nullptr);
    EXPECT_EQ(dll.address("DllMain"), nullptr);
}

TEST(Exports, LoadsAndUnloadsAgainWithoutCalls) {
    // Loading and unloading succeed on their own, also with threads started
    // and ended in between (thread attach and detach notifications).
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(ConvkitDll::get().module(), path, MAX_PATH), 0u);
    // The module is already loaded, so this adds a reference that FreeLibrary later drops, leaving
    // the shared instance's module loaded.
    HMODULE second = LoadLibraryA(path);
    ASSERT_NE(second, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, do_nothing, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_TRUE(FreeLibrary(second));
}
