// The AC-3 stream probe: finds the third syncframe of a raw AC-3 stream and
// describes the stream by its sync information and bit stream information.
#ifndef CONVKIT_AC3_AC3_PROBE_H
#define CONVKIT_AC3_AC3_PROBE_H

#include <cstdint>
#include <cstdio>
#include <memory>

#include "ac3/bit_reader.h"
#include "ac3/wave_format.h"

namespace ac3 {

struct Ac3SyncInfo {
    std::uint16_t fscod;
    std::uint16_t frmsizecod;
    std::uint16_t bitrate;  // kbit/s, from frmsizecod
};

// The bit stream information, named as in A/52; a field whose condition is
// false stays zero.
struct Ac3Bsi {
    std::uint16_t bsid, bsmod, acmod;
    std::uint16_t cmixlev, surmixlev, dsurmod;
    std::uint16_t lfeon, dialnorm;
    std::uint16_t compre, compr;
    std::uint16_t langcode, langcod;
    std::uint16_t audprodie, mixlevel, roomtyp;
    std::uint16_t dialnorm2, compr2e, compr2, langcod2e, langcod2, audprodi2e, mixlevel2, roomtyp2;
    std::uint16_t copyrightb, origbs;
    std::uint16_t timecod1e, timecod1, timecod2e, timecod2;
    std::uint16_t addbsie, addbsil;
    std::uint8_t addbsi[64];  // addbsil + 1 bytes; addbsil is at most 63
    std::uint16_t nfchans;    // from acmod
};

class Ac3Probe {
public:
    // Borrows `stream` (may be none); the probe never closes it.
    explicit Ac3Probe(std::FILE* stream) : stream_(stream) {}

    // Fills all of `format` from the third syncframe and returns 1; 0, with
    // `format` untouched, when the stream holds fewer than three. One call
    // per probe.
    int Probe(WAVEFORMATEX* format);

private:
    void ParseBsi();

    std::FILE* stream_;
    std::unique_ptr<BitReader> reader_;  // lives within Probe
    std::unique_ptr<Ac3SyncInfo> sync_info_;
    std::unique_ptr<Ac3Bsi> bsi_;
};

}  // namespace ac3

#endif
