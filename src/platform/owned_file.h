// A C stream that closes itself. Every file the library reads is held in
// one, so that each way out of a call closes it, an exception's too (an
// allocation that fails half way through a read must not leave the
// descriptor open in the host).
#ifndef CONVKIT_PLATFORM_OWNED_FILE_H
#define CONVKIT_PLATFORM_OWNED_FILE_H

#include <cstdio>
#include <memory>

namespace platform {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// std::fopen's stream, null when it cannot be opened.
inline OwnedFile open_file(const char* name, const char* mode) { return OwnedFile(std::fopen(name, mode)); }

}  // namespace platform

#endif
