/*
 * Decides whether an output can be written beside its name and renamed, or must be written
 * directly, and creates the new file for the first case. Attributes sort out folders, read-only
 * files and missing names; opening the name without access rights then shows whether a disk file
 * or a device answers to it.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "platform/output_place.h"

namespace platform {

OutputPlace output_place(const char* name) {
    OutputPlace place;
    place.path = name;
    const DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // NUL, CON and the like have no attributes but open as devices.
        const DWORD error = GetLastError();
        // The error was saved first because this call sets its own.
        HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
            return place;
        }
        // Only a missing file in an existing folder qualifies for a temporary file.
        place.direct = error != ERROR_FILE_NOT_FOUND;
        return place;
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) != 0) return place;
    HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return place;
    place.direct = GetFileType(handle) != FILE_TYPE_DISK;
    CloseHandle(handle);
    return place;
}

std::FILE* create_new_file(const std::string& path, const std::string&, bool& exists) {
    const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    // _O_EXCL refuses a name already taken; `exists` tells that apart from other failures, so the
    // caller can try another name.
    exists = fd < 0 && errno == EEXIST;
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        _close(fd);
        // This call created the file, so it removes the empty leftover.
        _unlink(path.c_str());
    }
    return file;
}

unsigned long process_id() { return GetCurrentProcessId(); }

}  // namespace platform
