// The dlopen module loader against the system's dynamic loader and the
// installed libogg.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <ogg/ogg.h>

#include <string>

#include "platform/posix/dl_module_loader.h"

namespace {

const platform::ModuleSoname kRows[] = {
    {"ogg.dll", "libogg.so.0"},
    {"absent.dll", "libconvkit-absent.so.1"},
};

// The file that the dynamic loader took `function` from.
std::string file_of(void* function) {
    Dl_info info{};
    return dladdr(function, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : "";
}

TEST(DlModuleLoader, OpensTheSonameOfATableNameAndResolvesItsFunctions) {
    platform::DlModuleLoader loader(kRows);
    void* ogg = loader.load("ogg.dll");
    ASSERT_NE(ogg, nullptr);
    auto sync_init = reinterpret_cast<decltype(&::ogg_sync_init)>(loader.symbol(ogg, "ogg_sync_init"));
    ASSERT_NE(sync_init, nullptr);
    ogg_sync_state state;
    EXPECT_EQ(sync_init(&state), 0) << "the entry is libogg's own";
    reinterpret_cast<decltype(&::ogg_sync_clear)>(loader.symbol(ogg, "ogg_sync_clear"))(&state);
    EXPECT_NE(file_of(reinterpret_cast<void*>(sync_init)).find("libogg.so.0"), std::string::npos);
    EXPECT_EQ(loader.symbol(ogg, "ogg_no_such_function"), nullptr);
    loader.release(ogg);
}

TEST(DlModuleLoader, RefusesEveryOtherName) {
    platform::DlModuleLoader loader(kRows);
    void* ogg = loader.load("ogg.dll");
    ASSERT_NE(ogg, nullptr);
    const std::string installed = file_of(loader.symbol(ogg, "ogg_sync_init"));
    ASSERT_FALSE(installed.empty());
    const std::string refused[] = {
        "absent.dll",   // in the table, but its library is not installed
        "OGG.DLL",      // names match exactly
        "ogg",
        "libogg.so.0",  // a soname is no module name
        installed,      // nor is a path, even of the library itself
        "./ogg.dll",
        "",
    };
    for (const std::string& name : refused) EXPECT_EQ(loader.load(name.c_str()), nullptr) << '"' << name << '"';
    loader.release(ogg);
}

TEST(DlModuleLoader, NullModuleHasNoEntriesAndReleasesQuietly) {
    platform::DlModuleLoader loader(kRows);
    EXPECT_EQ(loader.symbol(nullptr, "ogg_sync_init"), nullptr);
    loader.release(nullptr);
}

}  // namespace
