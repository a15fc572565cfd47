#include "ogg/packet_samples.h"

namespace ogg {

std::int32_t packet_samples(const OggFunctionTable& lib, vorbis_info* info, std::int32_t& previous_blocksize,
                            ogg_packet* packet) {
    const std::int32_t blocksize = static_cast<std::int32_t>(lib.vorbis_packet_blocksize(info, packet));
    // Skipped by the decoder: the next packet overlaps with the one before.
    if (blocksize < 0) return -1;
    const std::int32_t count = previous_blocksize == 0 ? 0 : (previous_blocksize + blocksize) / 4;
    previous_blocksize = blocksize;
    return count;
}

}  // namespace ogg
