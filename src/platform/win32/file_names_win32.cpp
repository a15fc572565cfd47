#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/file_names.h"
#include "platform/utf16.h"
#include "platform/win32/wide_names.h"

namespace platform {
namespace {

std::wstring from_code_page(const char* name) {
    // The code page of the ANSI file calls, which SetFileApisToOEM changes.
    const UINT code_page = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    const int length = MultiByteToWideChar(code_page, 0, name, -1, nullptr, 0);
    if (length <= 1) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(code_page, 0, name, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

std::wstring from_utf8(const char* name) {
    const std::u16string text = utf16_from_utf8(name);
    return std::wstring(text.begin(), text.end());
}

bool starts_with(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::wstring full_wide_path(const std::wstring& name) {
    const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::wstring();
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return std::wstring();
    full.resize(length);
    return full;
}

std::wstring wide_name(const char* name) {
    if (current_name_form() == NameForm::system) return from_code_page(name);
    std::wstring wide = from_utf8(name);
    // Already in a form the system does not parse further, or a device.
    if (starts_with(wide, L"\\\\?\\") || starts_with(wide, L"\\\\.\\")) return wide;
    const std::wstring full = full_wide_path(wide);
    // A shorter name stays as given: relative, with its device names
    // (NUL, CON), which the \\?\ form would take for files.
    if (full.size() < MAX_PATH) return wide;
    // The \\?\ form is passed on unparsed: GetFullPathNameW has made the
    // slashes backslashes and resolved "." and "..".
    if (starts_with(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::FILE* open_named_file(const char* name, const char* mode) {
    const std::wstring wide = wide_name(name);
    const std::wstring wide_mode(mode, mode + std::strlen(mode));
    return _wfopen(wide.c_str(), wide_mode.c_str());
}

bool remove_named_file(const char* name) {
    // Failed outputs are removed through here on the way out of a call
    // whose memory ran out.
    try {
        return _wremove(wide_name(name).c_str()) == 0;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
}

std::int64_t regular_file_size(const char* name) {
    // From the folder's record: also the size of a file that another
    // process holds open without sharing.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide_name(name).c_str(), GetFileExInfoStandard, &data)) return -1;
    if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return -1;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
}

}  // namespace platform
