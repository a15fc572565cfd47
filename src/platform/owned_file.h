// A C stream that closes itself. Every file the library reads is held in
// one, so that each way out of a call closes it, an exception's too (an
// allocation that fails half way through a read must not leave the
// descriptor open in the host).
#ifndef CONVKIT_PLATFORM_OWNED_FILE_H
#define CONVKIT_PLATFORM_OWNED_FILE_H

#include <cstdio>
#include <memory>

#include "platform/file_names.h"

namespace platform {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// fopen's stream of a name in the running call's form (file_names.h), null
// when it cannot be opened.
inline OwnedFile open_file(const char* name, const char* mode) { return OwnedFile(open_named_file(name, mode)); }

}  // namespace platform

#endif
