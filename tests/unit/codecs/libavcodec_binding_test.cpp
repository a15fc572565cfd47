// Binding the libavcodec functions over a module loader that records every
// call and refuses what a case tells it to.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "codecs/posix/libavcodec_functions.h"

namespace {

// Only the addresses of these two are used, as module handles that are not null and differ from
// each other.
char avcodec_module, avutil_module;

// The names are built from the version macros of the headers, so the expectations follow whichever
// libraries the test is compiled against.
const std::string kAvcodec = "avcodec-" + std::to_string(LIBAVCODEC_VERSION_MAJOR) + ".dll";
const std::string kAvutil = "avutil-" + std::to_string(LIBAVUTIL_VERSION_MAJOR) + ".dll";

class RecordingLoader final : public platform::ModuleLoader {
public:
    // Both sets are filled by a case before binding; a name in absent_names is refused whichever
    // module it is asked of.
    std::set<std::string> absent_modules;
    std::set<std::string> absent_names;
    std::vector<std::string> loads;
    std::vector<void*> releases;

    // The name is recorded before the refusal, so a load that fails still appears in loads.
    void* load(const char* name) override {
        loads.push_back(name);
        if (absent_modules.count(name)) return nullptr;
        if (name == kAvcodec) return &avcodec_module;
        if (name == kAvutil) return &avutil_module;
        return nullptr;
    }
    // The addresses only show which module was asked; they are no functions and must not be
    // called.
    void* symbol(void* module, const char* name) override {
        if (absent_names.count(name)) return nullptr;
        // Entries of avutil sit at odd addresses, avcodec's at even ones.
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(module == &avutil_module ? 0x1001 : 0x1000));
    }
    // Null handles are recorded as well, since the failure cases expect them.
    void release(void* module) override { releases.push_back(module); }
};

// Both libraries are loaded in every case, avutil first, even when avutil is absent. After a
// failure both handles are released in the reverse order, the null one included; after success
// neither is, because the bound functions still need their modules.
TEST(LibavcodecBinding, LoadsTheHeadersMajorVersionsAndReleasesBothOnAnyFailure) {
    struct Case {
        const char* name;
        std::set<std::string> absent_modules;
        std::set<std::string> absent_names;
        bool bound;
        std::vector<void*> releases;
    };
    const Case cases[] = {
        {"everything there", {}, {}, true, {}},
        {"no libavcodec", {kAvcodec}, {}, false, {nullptr, &avutil_module}},
        {"no libavutil", {kAvutil}, {}, false, {&avcodec_module, nullptr}},
        {"a libavcodec function missing", {}, {"avcodec_get_hw_config"}, false, {&avcodec_module, &avutil_module}},
        {"a libavutil function missing", {}, {"av_buffer_unref"}, false, {&avcodec_module, &avutil_module}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLoader loader;
        loader.absent_modules = c.absent_modules;
        loader.absent_names = c.absent_names;
        codecs::LibavcodecFunctions functions;
        EXPECT_EQ(codecs::bind_libavcodec_functions(loader, functions), c.bound);
        EXPECT_EQ(loader.loads, (std::vector<std::string>{kAvutil, kAvcodec}));
        EXPECT_EQ(loader.releases, c.releases);
        // The addresses are checked only after a successful binding.
        if (!c.bound) continue;
        // Each function comes from its own library.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(functions.av_codec_iterate), 0x1000u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(functions.avcodec_get_hw_config), 0x1000u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(functions.av_log_set_level), 0x1001u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(functions.av_hwdevice_ctx_create), 0x1001u);
    }
}

}  // namespace
