// The 48-byte RIFF/WAVE header that AddWaveHeaderToAc3 puts before an AC-3
// stream.
#ifndef CONVKIT_AC3_WAVE_HEADER_H
#define CONVKIT_AC3_WAVE_HEADER_H

#include <array>
#include <cstdint>

namespace ac3 {

constexpr std::size_t kWaveHeaderSize = 48;

// Written in both size fields when the source is too long for the RIFF size
// (source length + 40 past 0xFFFFFFFF) or its length is unknown: the common
// "unknown size" convention, under which WAVE readers play the data chunk
// to the end of the file.
constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF;

// `source_length` is -1 when it cannot be told. nChannels is the low 16 bits
// of `channels`, nAvgBytesPerSec (bitrate / 8) * 1000, the sample rate
// always 48000 and the block alignment 16.
std::array<std::uint8_t, kWaveHeaderSize> wave_header(std::int64_t source_length, std::int32_t channels,
                                                      std::int32_t bitrate);

}  // namespace ac3

#endif
