// The index of one stream, from whichever index the file has: the OpenDML
// indexes, else idx1, else rebuilt by walking the movi lists.
#ifndef CONVKIT_FORMATS_RIFF_STREAM_INDEX_H
#define CONVKIT_FORMATS_RIFF_STREAM_INDEX_H

#include <cstddef>
#include <cstdint>
#include <functional>

#include "formats/riff/avi_headers.h"
#include "formats/riff/riff_file.h"

namespace formats::riff {

// One chunk of a stream as an index gives it.
struct IndexEntry {
    std::int64_t data = 0;  // absolute offset of the chunk's data (after its header)
    std::uint32_t size = 0;  // bytes of data; 0 for the empty "drop" frames ffmpeg writes
    bool key = false;
};

// Receives the entries of one stream in stream order; returns false to stop.
using IndexSink = std::function<bool(const IndexEntry&)>;

enum class IndexSource {
    opendml,    // indx super index and its ix## chunks
    idx1,       // the AVI 1.0 index
    movi_walk,  // no index: rebuilt from the chunks themselves
};

// Gives `sink` every entry of stream `stream` from the best index the file
// has. An index that yields nothing for the stream (absent, or unreadable)
// gives way to the next, ending with the walk over movi. Every reader stops
// at the first entry whose data would lie past the end of the file, so a
// truncated file gives the frames it still holds.
IndexSource read_stream_index(RiffFile& file, const AviHeaders& headers, std::size_t stream,
                              const IndexSink& sink);

}  // namespace formats::riff

#endif
