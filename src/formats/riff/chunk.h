// The chunks of a RIFF file: headers, their bounds, and a walk over the
// children of one list.
#ifndef CONVKIT_FORMATS_RIFF_CHUNK_H
#define CONVKIT_FORMATS_RIFF_CHUNK_H

#include <cstdint>

#include "formats/riff/riff_file.h"
#include "platform/byte_order.h"

namespace formats::riff {

// RIFF fields are little-endian.
using platform::fourcc;
using platform::read_le16;
using platform::read_le32;
using platform::read_le64;

// The size a writer leaves when it cannot go back to fill the real one in:
// ffmpeg writing to a pipe puts it on the RIFF and `movi` chunks.
constexpr std::uint32_t kUnknownChunkSize = 0xFFFFFFFFu;

struct Chunk {
    std::uint32_t id = 0;         // fourcc: "RIFF", "LIST", "strh", "00dc"…
    std::uint32_t list_type = 0;  // for RIFF and LIST chunks, "AVI ", "movi"…; else 0
    std::int64_t offset = 0;      // of the chunk's header
    std::int64_t data = 0;        // first byte after the header (and after a list's type)
    std::int64_t end = 0;         // end of the data, never past the parent's end
    std::uint32_t declared_size = 0;
    bool truncated = false;       // the declared size ran past the parent's end

    bool is_list() const { return id == fourcc("RIFF") || id == fourcc("LIST"); }
    std::int64_t size() const { return end - data; }
    // Where the next sibling's header starts: chunks are padded to an even
    // length, and a chunk of unknown size runs to its parent's end.
    std::int64_t next() const;
};

// The stream a data chunk belongs to: "01wb" is stream 1. -1 for chunks
// that belong to no stream (LIST, JUNK, ix01, idx1…).
int stream_of_chunk(std::uint32_t id);
// The two letters after the stream number ("dc", "db", "wb", "pc"…), as
// the upper half of the id.
inline std::uint32_t chunk_kind(std::uint32_t id) { return id >> 16; }
inline constexpr std::uint32_t chunk_kind(const char (&two)[3]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(two[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(two[1])) << 8;
}

// Whether a RIFF or LIST chunk's list type is read as part of its header.
// A walk over the top level of a WAVE file, which no list is looked into,
// passes over a LIST chunk too short to hold one.
enum class ListTypes { read, not_read };

// Reads the header of the chunk at `offset` inside a parent whose data ends
// at `limit`. False when no whole header (8 bytes, 12 for a list whose type
// is read) fits.
bool read_chunk(ChunkBytes& file, std::int64_t offset, std::int64_t limit, Chunk& chunk,
                ListTypes lists = ListTypes::read);

// The chunks of the range [begin, end) one after another. Each step moves
// forward by at least a header, so a walk always ends.
class ChunkWalker {
public:
    ChunkWalker(ChunkBytes& file, std::int64_t begin, std::int64_t end, ListTypes lists = ListTypes::read)
        : file_(file), position_(begin), end_(end), lists_(lists) {}
    ChunkWalker(ChunkBytes& file, const Chunk& list) : ChunkWalker(file, list.data, list.end) {}

    // The next chunk; false at the end of the range or at a header that does
    // not fit in it. A run of zero bytes comes out as one chunk of id 0 and
    // size 0, so the walk takes time by the data, not by the sizes claimed.
    bool next(Chunk& chunk);

private:
    ChunkBytes& file_;
    std::int64_t position_;
    std::int64_t end_;
    ListTypes lists_;
};

}  // namespace formats::riff

#endif
