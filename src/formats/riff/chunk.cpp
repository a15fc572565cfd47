#include "formats/riff/chunk.h"

#include <algorithm>

namespace formats::riff {

std::int64_t Chunk::next() const {
    if (declared_size == kUnknownChunkSize) return end;
    const std::int64_t declared_end = offset + 8 + declared_size;
    return declared_end + (declared_size & 1);
}

int stream_of_chunk(std::uint32_t id) {
    // The id's first character is its low byte. Characters below '0' wrap to huge unsigned values,
    // so one comparison rejects both sides of the digit range.
    const unsigned tens = (id & 0xFF) - '0';
    const unsigned ones = ((id >> 8) & 0xFF) - '0';
    if (tens > 9 || ones > 9) return -1;
    return static_cast<int>(tens * 10 + ones);
}

bool read_chunk(ChunkBytes& file, std::int64_t offset, std::int64_t limit, Chunk& chunk, ListTypes lists) {
    limit = std::min(limit, file.length());
    if (offset < 0 || limit - offset < 8) return false;
    std::uint8_t header[12];
    if (!file.read_at(offset, header, 8)) return false;
    chunk = Chunk{};
    chunk.id = read_le32(header);
    chunk.declared_size = read_le32(header + 4);
    chunk.offset = offset;
    chunk.data = offset + 8;
    if (chunk.declared_size == kUnknownChunkSize) {
        chunk.end = limit;
    } else {
        const std::int64_t declared_end = chunk.data + chunk.declared_size;
        chunk.truncated = declared_end > limit;
        chunk.end = std::min(declared_end, limit);
    }
    if (chunk.is_list() && lists == ListTypes::read) {
        if (chunk.end - chunk.data < 4 || !file.read_at(chunk.data, header + 8, 4)) return false;
        chunk.list_type = read_le32(header + 8);
        chunk.data += 4;
    }
    return true;
}

bool ChunkWalker::next(Chunk& chunk) {
    if (!read_chunk(file_, position_, end_, chunk, lists_)) {
        position_ = end_;
        return false;
    }
    position_ = chunk.next();
    if (chunk.id == 0 && chunk.declared_size == 0) {
        // A run of zeros (a movi list reserved and never filled, a file
        // grown sparse) reads as empty chunks eight bytes apart: one stands
        // for the run, and the walk goes on where eight-byte steps would
        // first meet a byte that is not zero.
        const std::int64_t zeros = file_.next_nonzero(position_, end_) - position_;
        position_ += zeros - zeros % 8;
    }
    return true;
}

}  // namespace formats::riff
