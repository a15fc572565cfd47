#include <windows.h>

#include "library/runtime_libraries.h"

namespace library {

std::string module_file(void* address) {
    HMODULE module = nullptr;
    if (address == nullptr ||
        !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address), &module))
        return "";
    char name[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, name, sizeof name);
    return length > 0 && length < sizeof name ? std::string(name, length) : std::string();
}

// The compressor lists of this build are VCM's and DirectShow's.
const char* libavcodec_module() { return nullptr; }

}  // namespace library
