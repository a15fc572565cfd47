// A stream of bytes that an audio reader takes its frames from: a file, or
// the data of one stream of an AVI, whose chunks hold its bytes in order
// but not whole frames.
#ifndef CONVKIT_FORMATS_BYTE_SOURCE_H
#define CONVKIT_FORMATS_BYTE_SOURCE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/owned_file.h"

namespace formats {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to `size` bytes into `out`: fewer only at the end or on a
    // read error (failed()).
    virtual std::size_t read(std::uint8_t* out, std::size_t size) = 0;
    virtual bool failed() const = 0;
    // Moves to byte `offset` from the start; false when it cannot.
    virtual bool seek(std::uint64_t offset) = 0;
    // Bytes from the start to the end.
    virtual std::uint64_t length() const = 0;
};

// A file, with 64-bit positions.
class FileBytes final : public ByteSource {
public:
    FileBytes() = default;

    // False when `path` cannot be opened or its length told (a folder).
    bool open(const char* path);
    std::size_t read(std::uint8_t* out, std::size_t size) override;
    bool failed() const override { return file_ == nullptr || std::ferror(file_.get()) != 0; }
    bool seek(std::uint64_t offset) override;
    std::uint64_t length() const override { return length_; }

private:
    platform::OwnedFile file_;
    std::uint64_t length_ = 0;
};

// Another source's bytes from `skip` on, as a run of their own.
class SkippedBytes final : public ByteSource {
public:
    SkippedBytes(ByteSource& bytes, std::uint64_t skip) : bytes_(bytes), skip_(std::min(skip, bytes.length())) {}
    std::size_t read(std::uint8_t* out, std::size_t size) override { return bytes_.read(out, size); }
    bool failed() const override { return bytes_.failed(); }
    bool seek(std::uint64_t offset) override { return offset <= length() && bytes_.seek(skip_ + offset); }
    std::uint64_t length() const override { return bytes_.length() - skip_; }

private:
    ByteSource& bytes_;
    std::uint64_t skip_;
};

// Bytes in memory, for the readers' tests and for small inputs.
class MemoryBytes final : public ByteSource {
public:
    MemoryBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t read(std::uint8_t* out, std::size_t size) override;
    bool failed() const override { return false; }
    bool seek(std::uint64_t offset) override;
    std::uint64_t length() const override { return size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace formats

#endif
