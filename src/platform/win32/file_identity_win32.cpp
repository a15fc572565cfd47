/*
 * Identifies a file by its volume's serial number and its index there, read through an open
 * handle: one opened just for this from a path, or a stream's own.
 */
#include <io.h>
#include <windows.h>

#include "platform/file_identity.h"
#include "platform/win32/wide_names.h"

namespace platform {
namespace {

bool identity_of(HANDLE handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return false;
    identity.volume = info.dwVolumeSerialNumber;
    // Widened before the shift, since shifting a 32-bit DWORD by 32 is undefined: high 2 and low 5
    // give 0x200000005.
    identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

}  // namespace

PathLookup identify_path(const char* path, FileIdentity& identity) {
    // No access rights asked for: this reads only the file's identity, and
    // works on files that others hold open. Folders need the backup flag.
    HANDLE handle = CreateFileW(wide_name(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Only these two errors count as absence; another, such as access denied, leaves the
        // answer unknown.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathLookup::absent
                                                                               : PathLookup::unknown;
    }
    const bool known = identity_of(handle, identity);
    CloseHandle(handle);
    return known ? PathLookup::found : PathLookup::unknown;
}

bool identify_stream(std::FILE* stream, FileIdentity& identity) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    // The handle still belongs to the stream, so it is not closed here.
    return handle != INVALID_HANDLE_VALUE && identity_of(handle, identity);
}

}  // namespace platform
