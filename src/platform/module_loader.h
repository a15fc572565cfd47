// Loading a library at run time: one operation per kernel call, named for
// what it does. Modules are named by their Windows file names ("ogg.dll");
// the POSIX service opens the soname that the build declared for each name
// (convkit_runtime_module in a family's CMakeLists) and no other.
//
// Implementations: the kernel's loader (win32/), dlopen (posix/), and fakes
// in the tests.
#ifndef CONVKIT_PLATFORM_MODULE_LOADER_H
#define CONVKIT_PLATFORM_MODULE_LOADER_H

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

}  // namespace platform

#endif
