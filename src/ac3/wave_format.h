// The wave format record as the AC-3 code fills and writes it.
#ifndef CONVKIT_AC3_WAVE_FORMAT_H
#define CONVKIT_AC3_WAVE_FORMAT_H

#include <cstdint>

#include "formats/riff/wave_format.h"

namespace ac3 {

using formats::riff::kWaveFormatSize;
using formats::riff::put_wave_format;
using formats::riff::WAVEFORMATEX;

using formats::riff::kWaveFormatAc3;

}  // namespace ac3

#endif
