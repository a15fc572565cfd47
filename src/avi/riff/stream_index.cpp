/*
 * Tries a stream's OpenDML index, then idx1, then a rebuild, moving on only while nothing was
 * given.
 */
#include "avi/riff/stream_index.h"

#include "avi/riff/idx1_index.h"
#include "avi/riff/movi_walk.h"
#include "avi/riff/odml_index.h"

namespace avi::riff {

IndexSource read_stream_index(RiffFile& file, const AviHeaders& headers, std::size_t stream,
                              const IndexSink& sink) {
    // One entry given settles the choice: another source would hand the sink the same frames
    // again.
    if (stream < headers.streams.size() && read_odml_index(file, headers.streams[stream], sink) > 0) {
        return IndexSource::opendml;
    }
    if (read_idx1_index(file, headers, stream, sink) > 0) return IndexSource::idx1;
    rebuild_index(file, headers, stream, sink);
    return IndexSource::movi_walk;
}

}  // namespace avi::riff
