// The OpenDML (AVI 2.0) index of one stream: the indx super index in its
// strl list and the ix## standard index chunks it points at, one per RIFF.
#ifndef CONVKIT_AVI_RIFF_ODML_INDEX_H
#define CONVKIT_AVI_RIFF_ODML_INDEX_H

#include <cstddef>

#include "avi/riff/avi_headers.h"
#include "avi/riff/riff_file.h"
#include "avi/riff/stream_index.h"

namespace avi::riff {

// In a standard index entry's size, the set top bit marks a frame that is
// NOT a key frame; the low 31 bits are the size.
constexpr std::uint32_t AVISTDINDEX_DELTAFRAME = 0x80000000u;

// Gives `sink` the entries of the stream's OpenDML index in order. Unlike
// idx1, the offsets of a standard index (qwBaseOffset + dwOffset, 64 bits)
// point at a chunk's data, not its header. Returns the number given; 0 when
// the stream has no OpenDML index.
std::size_t read_odml_index(RiffFile& file, const StreamInfo& stream, const IndexSink& sink);

}  // namespace avi::riff

#endif
