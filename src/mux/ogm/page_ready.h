// When libogg's ogg_stream_pageout can close a page, read from the stream
// state's own fields, so that a writer of many small packets asks only then.
#ifndef CONVKIT_MUX_OGM_PAGE_READY_H
#define CONVKIT_MUX_OGM_PAGE_READY_H

#include <ogg/ogg.h>

namespace mux::graph {

// Whether ogg_stream_pageout can close a page now: libogg closes one only
// once more than 4096 bytes or 255 lacing values wait, at the stream's end
// or for its first page. Before that, pageout would still scan every
// lacing value waiting, which after each of many small packets costs more
// than making the pages. False means pageout would give nothing.
inline bool page_may_be_ready(const ogg_stream_state& stream) {
    return stream.body_fill - stream.body_returned > 4096 || stream.lacing_fill >= 255 ||
           (stream.lacing_fill > 0 && (stream.e_o_s != 0 || stream.b_o_s == 0));
}

}  // namespace mux::graph

#endif
