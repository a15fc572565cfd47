#include "formats/riff/riff_file.h"

#include <algorithm>
#include <vector>

#include "platform/large_file.h"

namespace formats::riff {

namespace {

// A gap up to this many bytes ahead is read past rather than sought over: a
// seek costs a system call and drops the stream's buffer, and the frames of
// a stream lie only a chunk header or another stream's chunk apart.
constexpr std::int64_t max_skipped_gap = 16 * 1024;

// Zeros are looked through in blocks of this size.
constexpr std::size_t zero_scan_bytes = 64 * 1024;

}  // namespace

RiffFile::RiffFile(const char* name) : file_(std::fopen(name, "rb")) {
    // Small frames read one after another: fewer, larger reads.
    if (file_ != nullptr) {
        buffer_ = std::make_unique<char[]>(buffer_bytes);
        std::setvbuf(file_, buffer_.get(), _IOFBF, buffer_bytes);
    }
    measure();
}

RiffFile::RiffFile(std::FILE* stream) : file_(stream) { measure(); }

RiffFile::~RiffFile() {
    if (file_ != nullptr) std::fclose(file_);
}

void RiffFile::measure() {
    if (file_ == nullptr) return;
    const std::int64_t length = platform::length_by_seeking(file_);
    if (length < 0) {
        std::fclose(file_);
        file_ = nullptr;
        return;
    }
    length_ = length;
    position_ = length;
}

bool RiffFile::read_at(std::int64_t offset, void* buffer, std::size_t count) {
    if (file_ == nullptr || offset < 0 || offset > length_ ||
        static_cast<std::uint64_t>(length_ - offset) < count) {
        return false;
    }
    if (offset > position_ && position_ >= 0 && offset - position_ <= max_skipped_gap) {
        char gap[max_skipped_gap];
        const std::size_t skip = static_cast<std::size_t>(offset - position_);
        if (std::fread(gap, 1, skip, file_) != skip) {
            position_ = -1;
            return false;
        }
        position_ = offset;
    }
    if (offset != position_ && platform::seek64(file_, offset, SEEK_SET) != 0) {
        position_ = -1;
        return false;
    }
    const std::size_t got = std::fread(buffer, 1, count, file_);
    position_ = got == count ? offset + static_cast<std::int64_t>(count) : -1;
    return got == count;
}

std::int64_t RiffFile::next_nonzero(std::int64_t offset, std::int64_t limit) {
    limit = std::min(limit, length_);
    std::vector<unsigned char> block;
    while (offset < limit) {
        if (file_ != nullptr) offset = std::min(limit, std::max(offset, platform::next_stored_byte(file_, offset)));
        if (offset >= limit) break;
        const std::size_t count = static_cast<std::size_t>(std::min<std::int64_t>(zero_scan_bytes, limit - offset));
        block.resize(count);
        if (!read_at(offset, block.data(), count)) return offset;
        const auto nonzero = std::find_if(block.begin(), block.end(), [](unsigned char byte) { return byte != 0; });
        if (nonzero != block.end()) return offset + (nonzero - block.begin());
        offset += static_cast<std::int64_t>(count);
    }
    return std::max(offset, limit);
}

}  // namespace formats::riff
