#include "platform/posix/dl_module_loader.h"

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstring>

namespace platform {
namespace {

// The modules that this build's families load, from their
// convkit_runtime_module declarations.
constexpr ModuleSoname kBuildModules[] = {
#include "platform/runtime_modules.inc"
};

}  // namespace

void* DlModuleLoader::load(const char* name) {
    for (std::size_t k = 0; k < count_; ++k)
        if (std::strcmp(name, rows_[k].module) == 0) return dlopen(rows_[k].soname, RTLD_NOW | RTLD_LOCAL);
    return nullptr;
}

void* DlModuleLoader::symbol(void* module, const char* name) {
    return module == nullptr ? nullptr : dlsym(module, name);
}

void DlModuleLoader::release(void* module) {
    if (module != nullptr && is_loaded(module)) dlclose(module);
}

bool DlModuleLoader::is_loaded(void* module) {
    if (module == nullptr) return false;
    // dlopen with RTLD_NOLOAD hands out an object's handle without loading
    // anything. dl_iterate_phdr holds a lock of the dynamic loader that
    // dlopen takes too, so each object's name is copied out in a walk of
    // its own; nothing is allocated, since a release runs in destructors and
    // on the ways out of a call whose memory ran out.
    struct Nth {
        std::size_t wanted;
        std::size_t seen;
        bool found;
        char name[PATH_MAX];
    };
    Nth nth{};
    for (nth.wanted = 0;; ++nth.wanted) {
        nth.seen = 0;
        nth.found = false;
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* data) {
                Nth& nth = *static_cast<Nth*>(data);
                if (nth.seen++ != nth.wanted) return 0;
                const char* name = info->dlpi_name != nullptr ? info->dlpi_name : "";
                nth.found = std::strlen(name) < sizeof nth.name;
                if (nth.found) std::strcpy(nth.name, name);
                return 1;
            },
            &nth);
        if (nth.seen <= nth.wanted) return false;
        if (!nth.found) continue;
        // The program itself has no name here.
        void* handle = dlopen(nth.name[0] == '\0' ? nullptr : nth.name, RTLD_LAZY | RTLD_NOLOAD);
        if (handle == nullptr) continue;
        dlclose(handle);
        if (handle == module) return true;
    }
}

ModuleLoader& default_module_loader() {
    static DlModuleLoader loader(kBuildModules);
    return loader;
}

}  // namespace platform
