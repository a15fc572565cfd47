#include "formats/ac3/syncframe.h"

#include "formats/ac3/ac3_tables.h"

namespace ac3 {

bool read_syncframe_header(const std::uint8_t* header, SyncframeHeader& frame) {
    if (header[0] != (kSyncWord >> 8) || header[1] != (kSyncWord & 0xff)) return false;
    const unsigned fscod = header[4] >> 6, frmsizecod = header[4] & 0x3f, bsid = header[5] >> 3;
    // bsid above 8 is E-AC-3 or later, which this layout does not carry.
    if (fscod == kReservedFscod || frmsizecod >= kFrameSizeCodeCount || bsid > 8) return false;
    // acmod, then the mix levels that some modes carry, then lfeon.
    const unsigned acmod = header[6] >> 5;
    int bit = 3;
    if ((acmod & 1) != 0 && acmod != 1) bit += 2;
    if ((acmod & 4) != 0) bit += 2;
    if (acmod == 2) bit += 2;
    const unsigned lfeon = ((static_cast<unsigned>(header[6]) << 8 | header[7]) >> (15 - bit)) & 1;
    frame.bytes = 2u * kFrameSizeCodes[frmsizecod].words[fscod];
    frame.rate = sample_rate_of(fscod);
    frame.channels = static_cast<std::uint16_t>(kFullBandwidthChannels[acmod] + lfeon);
    frame.kbps = kFrameSizeCodes[frmsizecod].bitrate;
    return true;
}

}  // namespace ac3
