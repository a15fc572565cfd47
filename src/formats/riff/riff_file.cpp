#include "formats/riff/riff_file.h"

#include <algorithm>
#include <vector>

#include "platform/large_file.h"

namespace formats::riff {

namespace {

// A gap up to this many bytes ahead is read past rather than sought over: a
// seek costs a system call and drops the stream's buffer, and the frames of
// a stream lie only a chunk header or another stream's chunk apart.
constexpr std::int64_t kMaxSkippedGap = 16 * 1024;

}  // namespace

RiffFile::RiffFile(const char* name) : file_(platform::open_file(name, "rb")) {
    // Small frames read one after another: fewer, larger reads.
    if (file_ != nullptr) {
        buffer_ = std::make_unique<char[]>(kBufferBytes);
        std::setvbuf(file_.get(), buffer_.get(), _IOFBF, kBufferBytes);
    }
    measure();
}

RiffFile::RiffFile(std::FILE* stream) : file_(stream) { measure(); }

void RiffFile::measure() {
    if (file_ == nullptr) return;
    const std::int64_t length = platform::length_by_seeking(file_.get());
    if (length < 0) {
        file_.reset();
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
    if (offset > position_ && position_ >= 0 && offset - position_ <= kMaxSkippedGap) {
        char gap[kMaxSkippedGap];
        const std::size_t skip = static_cast<std::size_t>(offset - position_);
        if (std::fread(gap, 1, skip, file_.get()) != skip) {
            position_ = -1;
            return false;
        }
        position_ = offset;
    }
    if (offset != position_ && platform::seek64(file_.get(), offset, SEEK_SET) != 0) {
        position_ = -1;
        return false;
    }
    const std::size_t got = std::fread(buffer, 1, count, file_.get());
    position_ = got == count ? offset + static_cast<std::int64_t>(count) : -1;
    return got == count;
}

std::int64_t RiffFile::next_stored_byte(std::int64_t offset) {
    return file_ != nullptr ? platform::next_stored_byte(file_.get(), offset) : offset;
}

}  // namespace formats::riff
