#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/file_names.h"
#include "platform/output_place.h"
#include "platform/win32/wide_names.h"

namespace platform {

OutputPlace output_place(const char* name) {
    OutputPlace place;
    place.path = name;
    const std::wstring wide = wide_name(name);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // NUL, CON and the like have no attributes but open as devices.
        const DWORD error = GetLastError();
        HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
            return place;
        }
        place.direct = error != ERROR_FILE_NOT_FOUND;
        return place;
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) != 0) return place;
    HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return place;
    place.direct = GetFileType(handle) != FILE_TYPE_DISK;
    CloseHandle(handle);
    return place;
}

std::FILE* create_new_file(const std::string& path, const std::string&, bool& exists) {
    const std::wstring wide = wide_name(path.c_str());
    const int fd = _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    exists = fd < 0 && errno == EEXIST;
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        _close(fd);
        _wunlink(wide.c_str());
    }
    return file;
}

bool name_fits(const std::string& path) {
    // A name of the system form is made absolute and held to MAX_PATH wide
    // characters, the terminating zero among them, as the ANSI calls hold
    // it; a UTF-8 one reaches the wide calls in the \\?\ form past that,
    // up to 32767. The file's own name: at most 255 in either.
    const std::wstring full = full_wide_path(wide_name(path.c_str()));
    const std::size_t limit = current_name_form() == NameForm::system ? MAX_PATH : 32767;
    const std::size_t leaf = full.find_last_of(L'\\');
    return !full.empty() && full.size() < limit && full.size() - (leaf == std::wstring::npos ? 0 : leaf + 1) <= 255;
}

bool keep_aside(const std::string& path, const std::string& keep, bool& renamed) {
    renamed = false;
    const std::wstring wide_path = wide_name(path.c_str()), wide_keep = wide_name(keep.c_str());
    const DWORD attributes = GetFileAttributesW(wide_path.c_str());
    // Only a file is replaced; what took its place meanwhile stays.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
        return false;
    }
    if (CreateHardLinkW(wide_keep.c_str(), wide_path.c_str(), nullptr)) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_NOT_FOUND) {
        errno = error == ERROR_FILE_NOT_FOUND ? ENOENT : EEXIST;
        return false;
    }
    // No hard links on this volume (FAT): MoveFileEx without replacing.
    renamed = MoveFileExW(wide_path.c_str(), wide_keep.c_str(), 0) != 0;
    if (!renamed) errno = EACCES;
    return renamed;
}

unsigned long process_id() { return GetCurrentProcessId(); }

}  // namespace platform
