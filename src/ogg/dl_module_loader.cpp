// The module loader of the POSIX build: the three Windows module names stand
// for the sonames of Debian's libogg0, libvorbis0a and libvorbisenc2.
#include <dlfcn.h>

#include <cstring>

#include "ogg/module_loader.h"

namespace ogg {
namespace {

struct SonameRow {
    const char* module;
    const char* soname;
};

constexpr SonameRow kSonames[] = {
    {"ogg.dll", "libogg.so.0"},
    {"vorbis.dll", "libvorbis.so.0"},
    {"vorbisenc.dll", "libvorbisenc.so.2"},
};

class DlModuleLoader final : public ModuleLoader {
public:
    void* load(const char* name) override {
        for (const auto& row : kSonames)
            if (std::strcmp(name, row.module) == 0) return dlopen(row.soname, RTLD_NOW | RTLD_LOCAL);
        // Only the three module names are ever asked for; anything else is
        // not loaded rather than handed to the search path.
        return nullptr;
    }
    void* symbol(void* module, const char* name) override {
        return module == nullptr ? nullptr : dlsym(module, name);
    }
    void release(void* module) override {
        if (module != nullptr) dlclose(module);
    }
};

}  // namespace

ModuleLoader& default_module_loader() {
    static DlModuleLoader loader;
    return loader;
}

}  // namespace ogg
