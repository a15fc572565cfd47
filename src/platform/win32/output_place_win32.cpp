#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <vector>

#include "platform/path_separators.h"

#include "platform/output_place.h"

namespace platform {

OutputPlace output_place(const char* name) {
    OutputPlace place;
    place.path = name;
    const DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // NUL, CON and the like have no attributes but open as devices.
        const DWORD error = GetLastError();
        HANDLE handle = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
            return place;
        }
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
    exists = fd < 0 && errno == EEXIST;
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
        _close(fd);
        _unlink(path.c_str());
    }
    return file;
}

bool name_fits(const std::string& path) {
    // The ANSI calls make a name absolute and then hold it to MAX_PATH
    // wide characters, the terminating zero among them.
    const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return false;
    std::vector<char> full(needed + 1);
    const DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) return false;
    const int wide = MultiByteToWideChar(CP_ACP, 0, full.data(), static_cast<int>(length), nullptr, 0);
    const std::string leaf = path.substr(file_name_start(path));
    const int wide_leaf = leaf.empty() ? 0 : MultiByteToWideChar(CP_ACP, 0, leaf.data(), static_cast<int>(leaf.size()), nullptr, 0);
    return wide > 0 && wide < MAX_PATH && wide_leaf <= 255;
}

bool keep_aside(const std::string& path, const std::string& keep, bool& renamed) {
    renamed = false;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // Only a file is replaced; what took its place meanwhile stays.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
        return false;
    }
    if (CreateHardLinkA(keep.c_str(), path.c_str(), nullptr)) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_NOT_FOUND) {
        errno = error == ERROR_FILE_NOT_FOUND ? ENOENT : EEXIST;
        return false;
    }
    // No hard links on this volume (FAT): MoveFileEx without replacing.
    renamed = MoveFileExA(path.c_str(), keep.c_str(), 0) != 0;
    if (!renamed) errno = EACCES;
    return renamed;
}

unsigned long process_id() { return GetCurrentProcessId(); }

}  // namespace platform
