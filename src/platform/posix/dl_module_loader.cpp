#include "platform/posix/dl_module_loader.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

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
    // anything. The names are gathered first: dl_iterate_phdr holds a lock of
    // the dynamic loader that dlopen takes too.
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name ? info->dlpi_name : "");
            return 0;
        },
        &names);
    for (const std::string& name : names) {
        // The program itself has no name here.
        void* handle = dlopen(name.empty() ? nullptr : name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (handle == nullptr) continue;
        dlclose(handle);
        if (handle == module) return true;
    }
    return false;
}

ModuleLoader& default_module_loader() {
    static DlModuleLoader loader(kBuildModules);
    return loader;
}

}  // namespace platform
