#include "credits/log_or_film.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/owned_file.h"

namespace credits {

// A first-pass log is text; every container libavformat opens starts with
// binary bytes (sizes, NULs, black luma at 0x10) within its first kilobytes.
// YUV4MPEG2 starts with a text header, so it is named.
bool looks_like_log(const char* name) {
    const platform::OwnedFile file = platform::open_file(name, "rb");
    if (!file) return true;
    unsigned char head[4096];
    const std::size_t got = std::fread(head, 1, sizeof head, file.get());
    if (got >= 9 && std::string(reinterpret_cast<const char*>(head), 9) == "YUV4MPEG2") return false;
    std::size_t control = 0;
    for (std::size_t i = 0; i < got; ++i) {
        const unsigned char c = head[i];
        if (c == 0) return false;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') ++control;
    }
    return control * 100 <= got;
}

}  // namespace credits
