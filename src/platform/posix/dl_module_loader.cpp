#include "platform/posix/dl_module_loader.h"

#include <dlfcn.h>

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
    if (module != nullptr) dlclose(module);
}

ModuleLoader& default_module_loader() {
    static DlModuleLoader loader(kBuildModules);
    return loader;
}

}  // namespace platform
