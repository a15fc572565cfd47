// The run-time libraries that convkit --version and convkit_versions_read
// report, over a module loader that offers what a case tells it to.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "codecs/posix/libavcodec_module.h"
#include "library/runtime_libraries.h"

namespace {

const char* fake_vorbis_version() { return "Fake libVorbis 9.8.7"; }
// The fake packs its version as major, minor and micro in fields of 16, 8 and 8 bits, so 61, 2 and
// 3 must be reported as 61.2.3.
unsigned fake_avcodec_version() { return 61u << 16 | 2u << 8 | 3u; }
void fake_ogg_sync_init() {}

// A case fills present and missing_symbols before the loader is handed over. loads then records
// each request in order, found or not, and held keeps what was loaded and not yet released.
class FakeLoader final : public platform::ModuleLoader {
public:
    std::set<std::string> present;
    std::set<std::string> missing_symbols;
    std::vector<std::string> loads;
    std::multiset<std::string> held;

    void* load(const char* name) override {
        loads.push_back(name);
        if (present.count(name) == 0) return nullptr;
        held.insert(name);
        // The handle is the address of the name inside present. Set nodes do not move, so it stays
        // valid as long as that name is not erased, and release can read the name back from it.
        return const_cast<std::string*>(&*present.find(name));
    }
    void* symbol(void*, const char* name) override {
        if (missing_symbols.count(name)) return nullptr;
        const std::map<std::string, void*> symbols = {
            {"ogg_sync_init", reinterpret_cast<void*>(&fake_ogg_sync_init)},
            {"vorbis_version_string", reinterpret_cast<void*>(&fake_vorbis_version)},
            {"avcodec_version", reinterpret_cast<void*>(&fake_avcodec_version)},
        };
        auto it = symbols.find(name);
        return it != symbols.end() ? it->second : nullptr;
    }
    // Erasing through the iterator gives back one load only; erasing by value would drop every
    // load of that name at once and hide a missing release. The module must still be held.
    void release(void* module) override { held.erase(held.find(*static_cast<std::string*>(module))); }
};

TEST(RuntimeLibraries, EachLibrarysVersionFileOrAbsence) {
    if (codecs::libavcodec_module_name() == nullptr) GTEST_SKIP() << "a build without libavcodec";
    const std::string avcodec = codecs::libavcodec_module_name();
    // The fakes live in this program, so that is the file they come from.
    const std::string here = " (" + std::filesystem::canonical("/proc/self/exe").string() + ")";
    struct Case {
        const char* what;
        std::set<std::string> present;
        std::set<std::string> missing_symbols;
        std::vector<std::string> found;  // libogg, libvorbis, libavcodec
    };
    // The file in brackets goes with a version function that was found: where the library loads
    // but its function is missing, the plain word found is expected, without a path.
    const Case cases[] = {
        {"all there", {"ogg.dll", "vorbis.dll", avcodec}, {},
         {"found" + here, "Fake libVorbis 9.8.7" + here, "61.2.3" + here}},
        {"none there", {}, {}, {"not found", "not found", "not found"}},
        {"only libvorbis", {"vorbis.dll"}, {}, {"not found", "Fake libVorbis 9.8.7" + here, "not found"}},
        {"no version functions", {"ogg.dll", "vorbis.dll", avcodec},
         {"ogg_sync_init", "vorbis_version_string", "avcodec_version"}, {"found", "found", "found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLoader loader;
        loader.present = c.present;
        loader.missing_symbols = c.missing_symbols;
        const auto libraries = library::runtime_libraries(loader);
        ASSERT_EQ(libraries.size(), 3u);
        const char* names[] = {"libogg", "libvorbis", "libavcodec"};
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(libraries[k].name, names[k]);
            EXPECT_EQ(libraries[k].found, c.found[k]) << names[k];
        }
        // All three are asked for once and in this order, whether or not the ones before were
        // present.
        EXPECT_EQ(loader.loads, (std::vector<std::string>{"ogg.dll", "vorbis.dll", avcodec}));
        // libavcodec stays loaded, as the compressor lists keep it; the rest go.
        std::multiset<std::string> kept;
        if (c.present.count(avcodec)) kept.insert(avcodec);
        EXPECT_EQ(loader.held, kept);
    }
}

}  // namespace
