// Each Vorbis stream's length in an Ogg file, as a pass of OggSource over
// every packet finds it, by a walk that reads the file in large blocks and
// only the first byte of each packet, for a file that libogg would read
// page by page without a surprise: every page where the one before ends,
// its checksum right, each stream's pages in sequence with their packets
// continued as the page before left them, no page of an unknown stream, no
// stream begun late. Anything else it leaves to the libogg pass, whose
// answers (and refusals) on damage are the defining ones.
#ifndef CONVKIT_MUX_INPUT_OGG_LENGTHS_H
#define CONVKIT_MUX_INPUT_OGG_LENGTHS_H

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "mux/input/packet_source.h"
#include "ogg/ogg_function_table.h"

namespace mux::graph {

// `streams`: the file's Vorbis streams as OggSource::open gave them, with
// their headers; `left_out`: the serials of the streams it passed over.
// False, `samples` then unspecified, when the file is not one the walk
// answers for (see above) or cannot be read; true with each stream's
// greatest packet end, as OggSource's packets give it.
bool clean_stream_lengths(const ogg::OggFunctionTable& lib, const std::string& path,
                          const std::vector<VorbisStream>& streams, const std::unordered_set<std::uint32_t>& left_out,
                          std::vector<std::int64_t>& samples);

}  // namespace mux::graph

#endif
