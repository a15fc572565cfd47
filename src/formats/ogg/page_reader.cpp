#include "formats/ogg/page_reader.h"

#include "platform/large_file.h"
#include "platform/owned_file.h"

namespace formats::ogg {

std::int64_t read_page_header(std::FILE* file, std::int64_t at, unsigned char (&header)[kMaxPageHeader]) {
    if (platform::seek64(file, at, SEEK_SET) != 0 ||
        std::fread(header, 1, kPageHeaderBytes, file) != kPageHeaderBytes || !has_capture_pattern(header))
        return -1;
    const std::size_t segments = static_cast<std::size_t>(segment_count(header));
    if (std::fread(header + kPageHeaderBytes, 1, segments, file) != segments) return -1;
    std::int64_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += lacing_values(header)[i];
    return body;
}

bool PageWalker::next() {
    const std::int64_t body = read_page_header(file_, end_, header_);
    if (body < 0) return false;
    at_ = end_;
    body_ = body;
    end_ = body_offset() + body;
    return true;
}

bool begins_as_ogg(const std::string& path) {
    const platform::OwnedFile owned = platform::open_file(path.c_str(), "rb");
    if (!owned) return false;
    std::FILE* const file = owned.get();
    unsigned char magic[4] = {};
    const bool ogg = std::fread(magic, 1, sizeof magic, file) == sizeof magic && has_capture_pattern(magic);
    return ogg;
}

}  // namespace formats::ogg
