#include <windows.h>

#include <cerrno>
#include <new>
#include <string>

#include "platform/replace_file.h"
#include "platform/win32/wide_names.h"

namespace platform {
namespace {

// While another handle is open on the target, or another replacement of it
// is under way (calls that write one name on several threads, a virus
// scanner or indexer that opens every new file), MoveFileEx refuses with
// access denied or a sharing violation: a moment later it succeeds. A
// folder or a read-only file refuses the same way for good.
bool refused_for_now(DWORD error, const std::wstring& to) {
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION)
        return false;
    const DWORD attributes = GetFileAttributesW(to.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ||
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

int errno_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    default: return EIO;
    }
}

}  // namespace

bool replace_file(const char* from, const char* to) {
    // About three seconds in all, in waits that grow from 1 ms to 100 ms.
    constexpr int kAttempts = 40;
    DWORD wait_ms = 1;
    std::wstring wide_from, wide_to;
    try {
        wide_from = wide_name(from);
        wide_to = wide_name(to);
    } catch (const std::bad_alloc&) {
        // A commit that fails puts old files back through here: it goes on
        // with the others.
        errno = ENOMEM;
        return false;
    }
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
        const DWORD error = GetLastError();
        if (attempt == kAttempts || !refused_for_now(error, wide_to)) {
            // Callers report the failure with strerror(errno).
            errno = errno_of(error);
            return false;
        }
        Sleep(wait_ms);
        wait_ms = wait_ms * 2 > 100 ? 100 : wait_ms * 2;
    }
}

}  // namespace platform
