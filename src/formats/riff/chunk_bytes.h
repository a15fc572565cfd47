// What RIFF chunks are read from: a RiffFile, or any byte source (a WAVE
// file's bytes, an AVI stream's, bytes in memory) through ByteSourceChunks,
// so that AVI and WAVE share one chunk walker.
#ifndef CONVKIT_FORMATS_RIFF_CHUNK_BYTES_H
#define CONVKIT_FORMATS_RIFF_CHUNK_BYTES_H

#include <cstddef>
#include <cstdint>

#include "formats/byte_source.h"

namespace formats::riff {

class ChunkBytes {
public:
    virtual ~ChunkBytes() = default;
    // Reads exactly `count` bytes at `offset`; false (and nothing promised
    // about `buffer`) when they are not all there.
    virtual bool read_at(std::int64_t offset, void* buffer, std::size_t count) = 0;
    virtual std::int64_t length() const = 0;

    // The offset of the first byte in [offset, limit) that is not zero;
    // `limit` (or the length, if less) when there is none, and the offset
    // of a block that cannot be read.
    std::int64_t next_nonzero(std::int64_t offset, std::int64_t limit);

protected:
    // Where the next byte that the storage holds lies, at or after
    // `offset`; `offset` itself where that cannot be told.
    virtual std::int64_t next_stored_byte(std::int64_t offset) { return offset; }
};

// A byte source read at offsets; it must outlive this view.
class ByteSourceChunks final : public ChunkBytes {
public:
    explicit ByteSourceChunks(ByteSource& bytes) : bytes_(bytes) {}
    bool read_at(std::int64_t offset, void* buffer, std::size_t count) override {
        return offset >= 0 && bytes_.seek(static_cast<std::uint64_t>(offset)) &&
               bytes_.read(static_cast<std::uint8_t*>(buffer), count) == count;
    }
    std::int64_t length() const override { return static_cast<std::int64_t>(bytes_.length()); }

private:
    ByteSource& bytes_;
};

}  // namespace formats::riff

#endif
