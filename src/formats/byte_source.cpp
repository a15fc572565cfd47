/*
 * Backs the byte stream interface with a file or a memory block. A file must be opened first,
 * which fixes its length. Reads then move the position on, and seeks may go as far as the end
 * itself but not past it.
 */
#include "formats/byte_source.h"

#include <algorithm>
#include <cstring>

#include "platform/file_kind.h"
#include "platform/large_file.h"

namespace formats {

bool FileBytes::open(const char* path) {
    file_ = platform::open_file(path, "rb");
    if (file_ == nullptr) return false;
    // Only a regular file has a length to read to (a folder opens too).
    const std::int64_t length = platform::file_kind(file_.get()) == platform::FileKind::regular
                                    ? platform::length_by_seeking(file_.get()) : -1;
    // This seek makes the first read start at byte 0, wherever measuring left the position.
    if (length < 0 || platform::seek64(file_.get(), 0, SEEK_SET) != 0) {
        file_.reset();
        return false;
    }
    length_ = static_cast<std::uint64_t>(length);
    return true;
}

std::size_t FileBytes::read(std::uint8_t* out, std::size_t size) {
    return file_ != nullptr ? std::fread(out, 1, size, file_.get()) : 0;
}

bool FileBytes::seek(std::uint64_t offset) {
    return file_ != nullptr && offset <= length_ && platform::seek64(file_.get(), static_cast<std::int64_t>(offset), SEEK_SET) == 0;
}

std::size_t MemoryBytes::read(std::uint8_t* out, std::size_t size) {
    // Seeks and reads keep at_ at or below size_, so this cannot wrap; at the end it gives 0.
    const std::size_t count = std::min(size, size_ - at_);
    if (count > 0) std::memcpy(out, data_ + at_, count);
    at_ += count;
    return count;
}

bool MemoryBytes::seek(std::uint64_t offset) {
    if (offset > size_) return false;
    at_ = static_cast<std::size_t>(offset);
    return true;
}

}  // namespace formats
