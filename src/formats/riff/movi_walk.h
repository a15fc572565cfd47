// The chunks of the movi lists in file order, across every RIFF chunk: the
// way to stream all streams' data as stored, and the index of a file that
// has none.
#ifndef CONVKIT_FORMATS_RIFF_MOVI_WALK_H
#define CONVKIT_FORMATS_RIFF_MOVI_WALK_H

#include <cstddef>
#include <cstdint>
#include <functional>

#include "formats/riff/avi_headers.h"
#include "formats/riff/riff_file.h"
#include "formats/riff/stream_index.h"

namespace formats::riff {

// One data chunk of a movi list.
struct MoviChunk {
    std::uint32_t id = 0;   // "00dc", "01wb"…
    std::size_t stream = 0;  // the stream number of the id
    std::int64_t data = 0;   // absolute offset of the data
    std::uint32_t size = 0;
};

// Receives data chunks in file order; returns false to stop.
using MoviVisitor = std::function<bool(const MoviChunk&)>;

// Lists inside movi ("rec " groups) are entered down to this depth; deeper
// ones are skipped whole.
constexpr int kMaxMoviDepth = 4;

// Visits every stream data chunk of every movi list, entering LIST "rec "
// groups and skipping JUNK, ix## chunks and anything that names no stream.
// Stops at the first chunk whose data runs past the end of the file.
void walk_movi(RiffFile& file, const AviHeaders& headers, const MoviVisitor& visit);

// The index of one stream rebuilt from the walk, for files without one.
// Chunk sizes are exact; key frames are not stored anywhere, so for an
// MPEG-4 Visual (ISO/IEC 14496-2) stream (XVID, DIVX, DX50, FMP4…) each frame's VOP
// coding type decides (its first bytes are read), and for every other
// stream each non-empty chunk counts as a key frame. Returns the number of
// entries given.
std::size_t rebuild_index(RiffFile& file, const AviHeaders& headers, std::size_t stream,
                          const IndexSink& sink);

}  // namespace formats::riff

#endif
