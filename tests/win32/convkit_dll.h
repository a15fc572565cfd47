// convkit.dll as a host sees it: loaded with LoadLibraryA from the harness's
// own folder, functions bound by their exported names.
#ifndef CONVKIT_TESTS_WIN32_CONVKIT_DLL_H
#define CONVKIT_TESTS_WIN32_CONVKIT_DLL_H

#include <windows.h>

#include <string>

#include "convkit/convkit.h"

class ConvkitDll {
public:
    // The one instance, loaded on first use; a DLL that does not load fails
    // every test that asks for it.
    static ConvkitDll& get();

    HMODULE module() const { return module_; }
    FARPROC address(const char* exported_name) const { return GetProcAddress(module_, exported_name); }

    template <typename Function>
    Function bind(const char* exported_name) const {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(address(exported_name)));
    }

private:
    ConvkitDll();
    HMODULE module_;
};

// The decorated names a host binds.
namespace exported {
constexpr const char kGetVersion[] = "?get_version@@YAPADXZ";
constexpr const char kGetFileSize[] = "?getfilesize@@YAHPADPAJ@Z";
constexpr const char kKelInit[] = "Kel_Init_Ogg_dll";
constexpr const char kKelClose[] = "Kel_Close_Ogg_dll";
constexpr const char kCutOggFile[] = "?cut_ogg_file@@YAHPAD00J@Z";
constexpr const char kCombineAviOgg[] = "?combine_avi_ogg@@YAHPAD00J@Z";

using KelInitFn = int(__cdecl*)(OggLibraryHandles*);
using KelCloseFn = int(__cdecl*)(OggLibraryHandles*);
using CutOggFileFn = int(__cdecl*)(char*, char*, char*, long);
using CombineAviOggFn = int(__cdecl*)(char*, char*, char*, long);
}  // namespace exported

#endif
