// From the probe's wave format record to the caller's AC3_INFO.
#ifndef CONVKIT_AC3_AC3_INFO_H
#define CONVKIT_AC3_AC3_INFO_H

#include <cstdio>

#include "ac3/wave_format.h"
#include "convkit/convkit.h"

namespace ac3 {

// The record's values, forced into the ranges that hosts expect, in this
// order: a bit rate outside 192..448 kbit/s becomes 192 for 2 channels, else
// 384 (judged on the channel count as probed); 0 or 4 channels become 5; a
// sample rate outside 1..48000 becomes 48000.
AC3_INFO corrected_info(const WAVEFORMATEX& format);

// GetAc3Info on an open stream, probed from its position: 1 and `info`
// filled with the corrected values, or 0 with `info` untouched. The stream
// stays open.
int probe_info(std::FILE* file, AC3_INFO* info);

}  // namespace ac3

#endif
