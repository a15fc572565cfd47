#include "convkit_dll.h"

#include <stdexcept>

namespace {

// The folder of the running program, so that the DLL under test is the one
// built beside it and not one found on a search path.
std::string program_folder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

}  // namespace

ConvkitDll::ConvkitDll() : module_(LoadLibraryA((program_folder() + "convkit.dll").c_str())) {
    if (module_ == nullptr) throw std::runtime_error("LoadLibraryA(convkit.dll) failed");
}

ConvkitDll& ConvkitDll::get() {
    static ConvkitDll dll;
    return dll;
}
