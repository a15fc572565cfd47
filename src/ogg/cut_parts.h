// The stages of a cut after the files are open: the header stage with the
// preparation of both outputs (run_cut), and the two halves of the audio.
#ifndef CONVKIT_OGG_CUT_PARTS_H
#define CONVKIT_OGG_CUT_PARTS_H

#include <cstdio>

#include "ogg/cut_state.h"

namespace ogg {

// Reads the three headers, writes them to both outputs, then both halves.
// 0, or -1 after its diagnostics.
int run_cut(CutState* state);

// The two steps of run_cut, so that the outputs can be opened once the
// input is known to be Ogg Vorbis: the headers (read and kept in the
// state; no output is needed), then everything written.
int read_cut_headers(CutState* state);
int write_cut(CutState* state);

// The audio up to the cut point into the first output, which ends there.
// 0, or -1 on every failure.
int write_first_part(CutState* state, ogg_stream_state* first_stream, std::FILE* input, std::FILE* first_output);

// The audio from the cut point on into the second output, with granule
// positions moved back by the cut point; the stream ends with an
// end-of-stream page. 0, or -1 when a page cannot be written or the input
// cannot be read to its end.
int write_second_part(CutState* state, ogg_stream_state* second_stream, std::FILE* input,
                      std::FILE* second_output);

// The number of PCM frames the packet adds, as the decoder counts them:
// a quarter of the sum of the previous and this block size, and nothing for
// the first audio packet of the stream, which only primes the overlap.
// Moves `previous_blocksize` on to the packet's block size.
//
// -1 for a packet that is not audio (an empty one, which the format
// allows): it is left out of both outputs. A decoder skips it, but the gap
// in packet numbers makes libvorbis drop its count of positions until the
// next page position; when that is the end-of-stream page, the end is not
// trimmed (the first half decoded 64 frames long), and as the packet before
// the straddling one it would leave the straddling packet nothing to
// overlap with (the second half decoded 64 frames short).
std::int32_t take_sample_count(CutState* state, ogg_packet* packet);

}  // namespace ogg

#endif
