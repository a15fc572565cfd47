#include <windows.h>

#include <string>

#include "library/runtime_libraries.h"
#include "platform/file_names.h"
#include "platform/utf16.h"

namespace library {

// The name in the running call's form (platform/file_names.h): UTF-8 for
// the C interface, whatever folder the module lies in; the ANSI code page's
// for the exports.
std::string module_file(void* address) {
    HMODULE module = nullptr;
    if (address == nullptr ||
        !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return "";
    // The longest name of the \\?\ form.
    std::wstring name(32768, L'\0');
    const DWORD length = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0 || length >= name.size()) return "";
    name.resize(length);
    if (platform::current_name_form() == platform::NameForm::utf8)
        return platform::utf8_from_utf16(reinterpret_cast<const char16_t*>(name.c_str()));
    const int bytes = WideCharToMultiByte(CP_ACP, 0, name.c_str(), static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return "";
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, name.c_str(), static_cast<int>(length), narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

// The compressor lists of this build are VCM's and DirectShow's.
const char* libavcodec_module() { return nullptr; }

}  // namespace library
