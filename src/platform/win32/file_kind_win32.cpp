#include <io.h>
#include <windows.h>

#include "platform/file_kind.h"
#include "platform/file_names.h"
#include "platform/win32/wide_names.h"

namespace platform {

FileKind file_kind(std::FILE* stream) {
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (handle == INVALID_HANDLE_VALUE) return FileKind::other;
    // NUL, CON and COM ports are character devices.
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_PIPE) return FileKind::pipe;
    if (type != FILE_TYPE_DISK) return FileKind::other;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return FileKind::other;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::folder : FileKind::regular;
}

FileKind path_kind(const char* path) {
    const DWORD attributes = GetFileAttributesW(wide_name(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DEVICE) != 0) return FileKind::other;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::folder : FileKind::regular;
}

// Windows has no FIFO in its file system; a named pipe opens only while its
// server listens, and does not wait.
std::FILE* open_for_reading(const char* name, const char* mode) { return open_named_file(name, mode); }

}  // namespace platform
