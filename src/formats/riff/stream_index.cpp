/*
 * Tries the index sources of a stream in turn and settles on the first that gives the sink even
 * one entry, so entries of two sources never mix.
 */
#include "formats/riff/stream_index.h"

#include "formats/riff/idx1_index.h"
#include "formats/riff/movi_walk.h"
#include "formats/riff/odml_index.h"

namespace formats::riff {

IndexSource read_stream_index(RiffFile& file, const AviHeaders& headers, std::size_t stream,
                              const IndexSink& sink) {
    if (stream < headers.streams.size() && read_odml_index(file, headers.streams[stream], sink) > 0) {
        return IndexSource::opendml;
    }
    if (read_idx1_index(file, headers, stream, sink) > 0) return IndexSource::idx1;
    // The count is not looked at: movi_walk is the answer even when the walk finds nothing.
    rebuild_index(file, headers, stream, sink);
    return IndexSource::movi_walk;
}

}  // namespace formats::riff
