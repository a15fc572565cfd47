// The module loader of the Windows build, over the kernel's loader.
//
// Modules are looked for in the safe library search order (the
// application's folder, System32, folders added with AddDllDirectory) and
// never in the current directory, so that an "ogg.dll" planted in a user's
// working folder is not run. Systems that lack that search order (Windows 7
// before KB2533623) get the same two folders searched here by full path; the
// process's own search settings are left as the host made them.
#include <windows.h>

#include <string>

#include "platform/module_loader.h"

#ifndef LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000
#endif

namespace platform {
namespace {

bool has_safe_search_order() {
    // AddDllDirectory arrived together with the LOAD_LIBRARY_SEARCH flags.
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel != nullptr && GetProcAddress(kernel, "AddDllDirectory") != nullptr;
}

std::string application_folder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

std::string system_folder() {
    char path[MAX_PATH];
    const UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::string(path, length) + "\\";
}

class KernelModuleLoader final : public ModuleLoader {
public:
    void* load(const char* name) override {
        if (has_safe_search_order()) return LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        for (const std::string& folder : {application_folder(), system_folder()}) {
            if (folder.empty()) continue;
            // With a full path, the module's own folder is searched first
            // for the modules it depends on (vorbis.dll needs ogg.dll).
            HMODULE module = LoadLibraryExA((folder + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
            if (module != nullptr) return module;
        }
        return nullptr;
    }
    void* symbol(void* module, const char* name) override {
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
    }
    void release(void* module) override { FreeLibrary(static_cast<HMODULE>(module)); }
    // A module handle is the module's base address: loaded when the module
    // that holds that address starts there.
    bool is_loaded(void* module) override {
        HMODULE found = nullptr;
        return module != nullptr &&
               GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                  static_cast<LPCSTR>(module), &found) &&
               found == static_cast<HMODULE>(module);
    }
};

}  // namespace

ModuleLoader& default_module_loader() {
    static KernelModuleLoader loader;
    return loader;
}

}  // namespace platform
