#include <windows.h>

#include <string>

#include "ogg/file_identity.h"

namespace ogg {
namespace {

struct Identity {
    bool known = false;
    DWORD volume = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;
    std::string name;  // the last part of the name when only the folder exists
};

// Opens the file or folder without any access to its data, only to ask for
// its identity; folders need backup semantics to be opened at all.
bool read_identity(const std::string& path, Identity& identity) {
    HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!known) return false;
    identity.known = true;
    identity.volume = info.dwVolumeSerialNumber;
    identity.index_high = info.nFileIndexHigh;
    identity.index_low = info.nFileIndexLow;
    return true;
}

Identity identify(const char* path) {
    Identity identity;
    const std::string text = path;
    if (read_identity(text, identity)) return identity;
    const std::size_t separator = text.find_last_of("\\/:");
    const std::string folder = separator == std::string::npos ? "." : text.substr(0, separator + 1);
    if (!read_identity(folder, identity)) return identity;
    // Windows names are compared without regard to case.
    identity.name = separator == std::string::npos ? text : text.substr(separator + 1);
    CharLowerBuffA(identity.name.data(), static_cast<DWORD>(identity.name.size()));
    return identity;
}

}  // namespace

bool same_file(const char* a, const char* b) {
    const Identity first = identify(a), second = identify(b);
    return first.known && second.known && first.volume == second.volume && first.index_high == second.index_high &&
           first.index_low == second.index_low && first.name == second.name;
}

}  // namespace ogg
