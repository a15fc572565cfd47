// How many PCM frames a Vorbis audio packet adds, as decoders count them.
// The cutter and the OGM multiplexer both place packets by it.
#ifndef CONVKIT_OGG_PACKET_SAMPLES_H
#define CONVKIT_OGG_PACKET_SAMPLES_H

#include <cstdint>

#include "ogg/ogg_function_table.h"

namespace ogg {

// A quarter of the sum of the previous and this packet's block size, and
// nothing for the stream's first audio packet (`previous_blocksize` 0), which
// only primes the overlap. `info` holds the stream's identification and
// setup headers. Moves `previous_blocksize` on to this packet's block size.
// -1, with `previous_blocksize` unchanged, for a packet that is not audio
// (an empty one): decoders skip it.
std::int32_t packet_samples(const OggFunctionTable& lib, vorbis_info* info, std::int32_t& previous_blocksize,
                            ogg_packet* packet);

}  // namespace ogg

#endif
