#include "formats/ogg/page_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/large_file.h"
#include "platform/owned_file.h"

namespace formats::ogg {
namespace {

// Large enough that a walk costs little beside the reading itself; the
// first reads are smaller, for the callers that stop after a few pages.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kFirstRead = std::size_t{64} << 10;
// Past this mean page length a seek and a read of one header cost less
// than reading the bodies between the headers (a seek and a read cost
// about what copying 20 kB from the page cache does); the read then takes
// one file system block, which holds the largest header.
constexpr std::int64_t kSeekingPageBytes = std::int64_t{20} << 10;
constexpr std::size_t kHeaderRead = std::size_t{4} << 10;

}  // namespace

PageWalker::PageWalker(std::FILE* file)
    : file_(file), block_(new unsigned char[kBlockBytes + kMaxPageBytes]), capacity_(kBlockBytes + kMaxPageBytes),
      read_size_(kFirstRead) {
    // The walk's reads are all the file's buffer would hold, and a seek on
    // a buffered stream may read up to where it goes.
    std::setvbuf(file_, nullptr, _IONBF, 0);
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
            block_at_ += static_cast<std::int64_t>(page_);
            page_ = 0;
        }
        const bool seeking = seeking_bodies();
        const std::size_t want =
            std::min(std::max(seeking ? kHeaderRead : read_size_, count - filled_), capacity_ - filled_);
        const std::size_t got = std::fread(block_.get() + filled_, 1, want, file_);
        filled_ += got;
        if (got < want) exhausted_ = true;
        if (!seeking) read_size_ = std::min(read_size_ * 2, kBlockBytes);
    }
    return true;
}

bool PageWalker::next() {
    // The last page's body may run past the block: the next page is sought.
    if (end_ > block_at_ + static_cast<std::int64_t>(filled_)) {
        if (platform::seek64(file_, end_, SEEK_SET) != 0) return false;
        exhausted_ = false;
        block_at_ = end_;
        filled_ = 0;
    }
    page_ = static_cast<std::size_t>(end_ - block_at_);
    if (!hold(kPageHeaderBytes) || !has_capture_pattern(header())) return false;
    const std::size_t segments = static_cast<std::size_t>(segment_count(header()));
    if (!hold(kPageHeaderBytes + segments)) return false;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += lacing_values(header())[i];
    const std::size_t length = kPageHeaderBytes + segments + body;
    // The page stays where it is until the next page, whatever body() reads:
    // held whole where the block reads through the bodies anyway, else moved
    // to the block's start, where the rest of it is read in behind it.
    if (!seeking_bodies()) {
        hold(length);
    } else if (page_ > 0 && filled_ - page_ < length) {
        std::memmove(block_.get(), block_.get() + page_, filled_ - page_);
        filled_ -= page_;
        block_at_ += static_cast<std::int64_t>(page_);
        page_ = 0;
    }
    at_ = end_;
    body_ = body;
    end_ = at_ + static_cast<std::int64_t>(length);
    ++pages_;
    return true;
}

bool PageWalker::seeking_bodies() const { return pages_ >= 8 && end_ / pages_ >= kSeekingPageBytes; }

const unsigned char* PageWalker::body() {
    hold(header_length(header()) + body_);
    return header() + header_length(header());
}

std::size_t PageWalker::body_held() {
    const std::size_t length = header_length(header());
    hold(length + body_);
    return std::min(filled_ - page_, length + body_) - length;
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
