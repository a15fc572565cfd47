// The POSIX module loader: Windows module names stand for sonames, which
// dlopen looks for by the system's library path rules.
#ifndef CONVKIT_PLATFORM_POSIX_DL_MODULE_LOADER_H
#define CONVKIT_PLATFORM_POSIX_DL_MODULE_LOADER_H

#include <cstddef>

#include "platform/module_loader.h"

namespace platform {

// One module a family loads: the name it asks for and the soname opened
// for it.
struct ModuleSoname {
    const char* module;
    const char* soname;
};

class DlModuleLoader final : public ModuleLoader {
public:
    // `rows` must outlive the loader.
    template <std::size_t N>
    explicit DlModuleLoader(const ModuleSoname (&rows)[N]) : rows_(rows), count_(N) {}

    // Only a name of the table is loaded (exactly as written there); any
    // other name fails without reaching the search path.
    void* load(const char* name) override;
    void* symbol(void* module, const char* name) override;
    // A handle that is not loaded any more is left alone: dlclose would
    // read the freed record it points to.
    void release(void* module) override;
    // True for the handle of any object loaded now, whoever opened it.
    bool is_loaded(void* module) override;

private:
    const ModuleSoname* rows_;
    std::size_t count_;
};

}  // namespace platform

#endif
