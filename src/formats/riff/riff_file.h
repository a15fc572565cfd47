// A RIFF file opened for reading at 64-bit offsets.
#ifndef CONVKIT_FORMATS_RIFF_RIFF_FILE_H
#define CONVKIT_FORMATS_RIFF_RIFF_FILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "formats/riff/chunk_bytes.h"
#include "platform/owned_file.h"

namespace formats::riff {

// Owns one C stream. Every read names its offset, so callers never depend on
// where an earlier read left the stream; the stream's own buffer makes runs
// of small reads at increasing offsets (a chunk walk, an index) cheap.
class RiffFile final : public ChunkBytes {
public:
    // Opens `name` with "rb"; is_open() tells whether that worked.
    explicit RiffFile(const char* name);
    // Takes ownership of an already open stream (nullptr gives a closed file).
    explicit RiffFile(std::FILE* stream);
    RiffFile(const RiffFile&) = delete;
    RiffFile& operator=(const RiffFile&) = delete;

    bool is_open() const { return file_ != nullptr; }
    // The length of the file when it was opened; 0 for a closed file.
    std::int64_t length() const override { return length_; }

    // Reads exactly `count` bytes at `offset`; false (and nothing promised
    // about `buffer`) when they are not all in the file.
    bool read_at(std::int64_t offset, void* buffer, std::size_t count) override;

private:
    // Holes of a sparse file are passed over without reading them.
    std::int64_t next_stored_byte(std::int64_t offset) override;
    void measure();

    static constexpr std::size_t kBufferBytes = 64 * 1024;
    std::unique_ptr<char[]> buffer_;  // the stream's, for a file this object opened; outlives it
    platform::OwnedFile file_;
    std::int64_t length_ = 0;
    std::int64_t position_ = -1;  // where the stream stands, -1 when unknown
};

}  // namespace formats::riff

#endif
