#include "formats/ogg/page_reader.h"

#include <cstring>

#include "platform/large_file.h"

namespace cli {

std::int64_t read_page_header(std::FILE* file, std::int64_t at, unsigned char (&header)[kMaxPageHeader]) {
    namespace page = formats::ogg;
    if (platform::seek64(file, at, SEEK_SET) != 0 ||
        std::fread(header, 1, page::page_header_bytes, file) != page::page_header_bytes ||
        std::memcmp(header, "OggS", 4) != 0)
        return -1;
    const std::size_t segments = static_cast<std::size_t>(page::segment_count(header));
    if (std::fread(header + page::page_header_bytes, 1, segments, file) != segments) return -1;
    std::int64_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += page::lacing_values(header)[i];
    return body;
}

}  // namespace cli
