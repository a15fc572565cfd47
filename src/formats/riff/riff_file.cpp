#include "formats/riff/riff_file.h"

#include "platform/large_file.h"

namespace formats::riff {

RiffFile::RiffFile(const char* name) : file_(std::fopen(name, "rb")) { measure(); }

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
    // A seek drops the stream's buffer, so only seek when the reads are not
    // already consecutive.
    if (offset != position_ && platform::seek64(file_, offset, SEEK_SET) != 0) {
        position_ = -1;
        return false;
    }
    const std::size_t got = std::fread(buffer, 1, count, file_);
    position_ = got == count ? offset + static_cast<std::int64_t>(count) : -1;
    return got == count;
}

}  // namespace formats::riff
