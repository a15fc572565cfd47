#include <io.h>
#include <windows.h>

#include "ac3/output_target.h"

namespace ac3 {

OutputTarget classify_output(std::FILE* source, const char* output) {
    // No access rights asked for: this only reads the file's identity, and
    // works on files that others hold open. Folders need the backup flag.
    HANDLE out = CreateFileA(output, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? OutputTarget::absent
                                                                               : OutputTarget::other;
    }
    BY_HANDLE_FILE_INFORMATION out_info, in_info;
    const BOOL have_out = GetFileInformationByHandle(out, &out_info);
    CloseHandle(out);
    HANDLE in = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(source)));
    if (!have_out || in == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(in, &in_info))
        return OutputTarget::other;
    const bool same = in_info.dwVolumeSerialNumber == out_info.dwVolumeSerialNumber &&
                      in_info.nFileIndexHigh == out_info.nFileIndexHigh &&
                      in_info.nFileIndexLow == out_info.nFileIndexLow;
    return same ? OutputTarget::source_itself : OutputTarget::other;
}

}  // namespace ac3
