// The OpenDML (AVI 2.0) index of one stream: the indx super index in its
// strl list and the ix## standard index chunks it points at, one per RIFF.
#ifndef CONVKIT_FORMATS_RIFF_ODML_INDEX_H
#define CONVKIT_FORMATS_RIFF_ODML_INDEX_H

#include <cstddef>

#include "formats/riff/avi_headers.h"
#include "formats/riff/chunk.h"
#include "formats/riff/riff_file.h"
#include "formats/riff/stream_index.h"

namespace formats::riff {

constexpr std::uint8_t kIndexOfIndexes = 0x00;  // a super index (indx); AVI_INDEX_OF_INDEXES
constexpr std::uint8_t kIndexOfChunks = 0x01;   // a standard index (ix##, or indx itself); AVI_INDEX_OF_CHUNKS

// The header that every OpenDML index chunk starts with.
struct IndexChunkHeader {
    std::uint8_t type = 0;         // AVI_INDEX_OF_INDEXES or AVI_INDEX_OF_CHUNKS
    std::size_t stride = 0;        // bytes per entry
    std::uint64_t entries = 0;     // nEntriesInUse, cut to what the chunk holds
    std::uint64_t base_offset = 0; // qwBaseOffset of a standard index
    std::int64_t first_entry = 0;  // file offset of entry 0
};

// Reads the header of the index chunk `chunk`; false when the chunk is too
// short for one.
bool read_index_chunk_header(RiffFile& file, const Chunk& chunk, IndexChunkHeader& header);

// In a standard index entry's size, the set top bit marks a frame that is
// NOT a key frame; the low 31 bits are the size.
constexpr std::uint32_t kStdIndexDeltaFrame = 0x80000000u;  // AVISTDINDEX_DELTAFRAME

// Gives `sink` the entries of the stream's OpenDML index in order. Unlike
// idx1, the offsets of a standard index (qwBaseOffset + dwOffset, 64 bits)
// point at a chunk's data, not its header. Returns the number given; 0 when
// the stream has no OpenDML index.
std::size_t read_odml_index(RiffFile& file, const StreamInfo& stream, const IndexSink& sink);

}  // namespace formats::riff

#endif
