// The engine's own binding of libogg and libvorbis: through the loader,
// released again, and a clear answer on a machine without them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mux/ogm/ogg_libraries.h"

namespace {

// The fake loader gives the address of its one char for every module and symbol, which is enough
// to bind a table as long as nothing is called through it. Its counters then show whether each
// successful load is matched by a release.
class CountingLoader final : public platform::ModuleLoader {
public:
    explicit CountingLoader(bool present) : present_(present) {}
    void* load(const char*) override {
        if (!present_) return nullptr;
        ++loads;
        return &module_;
    }
    void* symbol(void*, const char*) override { return &module_; }
    void release(void*) override { ++releases; }
    int loads = 0, releases = 0;

private:
    bool present_;
    char module_ = 0;
};

TEST(OggLibraries, LoadsThroughTheLoaderAndReleasesWhatItLoaded) {
    CountingLoader loader(true);
    {
        // The inner scope destroys the libraries before releases is read; the loader is declared
        // outside it because it must outlive them.
        mux::graph::OggLibraries libraries(loader);
        EXPECT_TRUE(libraries.ok());
        EXPECT_EQ(loader.loads, 3);
        EXPECT_NE(libraries.table().ogg_stream_packetin, nullptr);
    }
    EXPECT_EQ(loader.releases, 3);
}

TEST(OggLibraries, AMachineWithoutThemGetsAMessage) {
    CountingLoader loader(false);
    mux::graph::OggLibraries libraries(loader);
    EXPECT_FALSE(libraries.ok());
    EXPECT_NE(std::string(libraries.error()).find("libogg"), std::string::npos);
    // No load succeeded, so there is no module to release.
    EXPECT_EQ(loader.releases, 0);
}

TEST(OggLibraries, TheInstalledOnesBind) {
    mux::graph::OggLibraries libraries(platform::default_module_loader());
    EXPECT_TRUE(libraries.ok()) << libraries.error();
}

}  // namespace
