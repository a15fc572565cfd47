// Loading a library at run time: one operation per kernel call, named for
// what it does. Modules are named by their Windows file names ("ogg.dll");
// the POSIX service opens the soname that the build declared for each name
// (convkit_runtime_module in a family's CMakeLists) and no other.
//
// Implementations: the kernel's loader (win32/), dlopen (posix/), and fakes
// in the tests.
#ifndef CONVKIT_PLATFORM_MODULE_LOADER_H
#define CONVKIT_PLATFORM_MODULE_LOADER_H

#include <string>

namespace platform {

class ModuleLoader {
public:
    virtual ~ModuleLoader() = default;

    // LoadLibraryA(name): a handle of the module, or null when it cannot be
    // loaded. Each handle given out is one load, matched by one release.
    virtual void* load(const char* name) = 0;
    // GetProcAddress(module, name): the entry point's address, or null when
    // the module has no such name.
    virtual void* symbol(void* module, const char* name) = 0;
    // FreeLibrary(module): gives back one load. Null or refused handles are
    // the platform's business; the caller ignores the outcome.
    virtual void release(void* module) = 0;
    // Whether `module` is a handle of a module that is loaded now, such as
    // one a host kept after releasing it: a dlopen handle points into the
    // dynamic loader's memory, so a released one must not reach dlsym, and
    // entry points taken from a module that is gone must not be called.
    virtual bool is_loaded(void* module) {
        (void)module;
        return true;
    }
};

// The process's loader: the Windows kernel in the DLL, dlopen over the
// build's module table everywhere else. Safe to use from any thread.
ModuleLoader& default_module_loader();

// `slot` set to the entry point `name` of `module` as the function type it
// has; false (and `slot` null) when the module is null or lacks the name.
template <typename Function>
bool bind_entry(ModuleLoader& loader, void* module, const char* name, Function& slot) {
    slot = module != nullptr ? reinterpret_cast<Function>(loader.symbol(module, name)) : nullptr;
    return slot != nullptr;
}

// FFmpeg's module name of one of its libraries at a major version
// ("avcodec-59.dll"), as the families that load FFmpeg ask for it.
inline std::string ffmpeg_module_name(const char* library, int major) {
    return std::string(library) + "-" + std::to_string(major) + ".dll";
}

}  // namespace platform

#endif
