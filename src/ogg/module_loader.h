// The dynamic-library loading that the Ogg and Vorbis binding runs on: one
// operation per kernel call it makes, named for what it does.
//
// Implementations: the Windows adapter (win32/), the dlopen service (the
// default elsewhere), and fakes in the tests.
#ifndef CONVKIT_OGG_MODULE_LOADER_H
#define CONVKIT_OGG_MODULE_LOADER_H

namespace ogg {

class ModuleLoader {
public:
    virtual ~ModuleLoader() = default;

    // LoadLibraryA(name): a handle of the module "ogg.dll", "vorbis.dll" or
    // "vorbisenc.dll", or null when it cannot be loaded. Each handle given
    // out is one load, matched by one release.
    virtual void* load(const char* name) = 0;
    // GetProcAddress(module, name): the entry point's address, or null when
    // the module has no such name.
    virtual void* symbol(void* module, const char* name) = 0;
    // FreeLibrary(module): gives back one load. Null or refused handles are
    // the platform's business; the caller ignores the outcome.
    virtual void release(void* module) = 0;
};

// The loader the exported binding uses: the Windows kernel in the DLL,
// dlopen with the modules' Debian sonames everywhere else.
ModuleLoader& default_module_loader();

}  // namespace ogg

#endif
