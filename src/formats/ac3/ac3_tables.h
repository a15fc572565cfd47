// Constant data of the AC-3 standard (ATSC A/52) that the probe and the
// muxer's AC-3 reader need.
#ifndef CONVKIT_FORMATS_AC3_AC3_TABLES_H
#define CONVKIT_FORMATS_AC3_AC3_TABLES_H

#include <cstdint>

namespace ac3 {

// The syncword that opens every AC-3 syncframe.
constexpr std::uint16_t kSyncWord = 0x0B77;

// fscod 3 is reserved; the three others index the columns below.
constexpr unsigned kReservedFscod = 3;

// One row of A/52's frame size code table: the nominal bit rate and the
// syncframe length in 16-bit words at 48, 44.1 and 32 kHz (by fscod 0, 1, 2).
struct FrameSizeCode {
    std::uint16_t bitrate;  // kbit/s
    std::uint16_t words[3];
};

// frmsizecod 0 to 37; 38 to 63 are reserved and have no row.
constexpr unsigned kFrameSizeCodeCount = 38;
extern const FrameSizeCode kFrameSizeCodes[kFrameSizeCodeCount];

// Full-bandwidth channels (nfchans) by acmod 0 to 7; the LFE channel is
// never among them.
extern const std::uint16_t kFullBandwidthChannels[8];

// Sample rate in Hz by fscod; the reserved code gives 0.
std::uint32_t sample_rate_of(unsigned fscod);

}  // namespace ac3

#endif
