// Where the input's stream ends, read from its last pages before the cut
// begins, so that a cut point at or past the end is known before anything
// is written.
#ifndef CONVKIT_OGG_STREAM_END_H
#define CONVKIT_OGG_STREAM_END_H

#include <cstdint>

#include "ogg/cut_state.h"

namespace ogg {

// The granule position of the last page of the state's stream (its
// serial) within the input's last 256 KiB, or -1 when it cannot be told:
// an input that cannot seek (a pipe), a tail without such a page (a chained
// file whose later link is long, a stream that ends well before the file).
// The input is left where it was.
std::int64_t read_stream_end(CutState* state);

}  // namespace ogg

#endif
