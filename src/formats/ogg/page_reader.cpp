#include "formats/ogg/page_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/large_file.h"

namespace formats::ogg {
namespace {

// Large enough that a walk costs little beside the reading itself; the
// first reads are smaller, for the callers that stop after a few pages.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kFirstRead = std::size_t{64} << 10;

}  // namespace

PageWalker::PageWalker(std::FILE* file)
    : file_(file), block_(new unsigned char[kBlockBytes + kMaxPageBytes]), capacity_(kBlockBytes + kMaxPageBytes),
      read_size_(kFirstRead) {
    exhausted_ = platform::seek64(file_, 0, SEEK_SET) != 0;
}

bool PageWalker::hold(std::size_t count) {
    while (filled_ - page_ < count) {
        if (exhausted_) return false;
        // The page moves to the block's start, so a whole page always fits
        // beside a read.
        if (page_ > 0) {
            std::memmove(block_.get(), block_.get() + page_, filled_ - page_);
            filled_ -= page_;
            page_ = 0;
        }
        const std::size_t want = std::min(read_size_, capacity_ - filled_);
        const std::size_t got = std::fread(block_.get() + filled_, 1, want, file_);
        filled_ += got;
        if (got < want) exhausted_ = true;
        read_size_ = std::min(read_size_ * 2, kBlockBytes);
    }
    return true;
}

bool PageWalker::next() {
    // A page that the file's end cut short is the last.
    if (length_ > filled_ - page_) return false;
    page_ += length_;
    length_ = 0;
    if (!hold(kPageHeaderBytes) || !has_capture_pattern(header())) return false;
    const std::size_t segments = static_cast<std::size_t>(segment_count(header()));
    if (!hold(kPageHeaderBytes + segments)) return false;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += lacing_values(header())[i];
    length_ = kPageHeaderBytes + segments + body;
    hold(length_);
    at_ = end_;
    body_ = body;
    body_held_ = std::min(filled_ - page_, length_) - (kPageHeaderBytes + segments);
    end_ = at_ + static_cast<std::int64_t>(length_);
    return true;
}

bool begins_as_ogg(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    unsigned char magic[4] = {};
    const bool ogg = std::fread(magic, 1, sizeof magic, file) == sizeof magic && has_capture_pattern(magic);
    std::fclose(file);
    return ogg;
}

}  // namespace formats::ogg
