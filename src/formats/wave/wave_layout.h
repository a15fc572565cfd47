// Where a RIFF WAVE file keeps its samples: the fmt chunk's format and the
// data chunk's place, found by walking the file's chunks over any byte
// source. Chunks other than fmt and data (LIST, fact, cue, bext…) are
// passed over, each padded to an even size.
#ifndef CONVKIT_FORMATS_WAVE_WAVE_LAYOUT_H
#define CONVKIT_FORMATS_WAVE_WAVE_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "formats/byte_source.h"
#include "formats/riff/wave_format.h"

namespace formats::wave {

struct WaveLayout {
    // The fmt chunk's; for WAVE_FORMAT_EXTENSIBLE, with the tag its
    // subformat stands for.
    riff::WAVEFORMATEX format{};
    std::uint64_t data_offset = 0;
    // Bytes of samples. A data chunk whose size says 0 or the unknown size
    // (a WAVE written to a pipe, as ffmpeg does, cannot go back to set it),
    // or more than the file holds (a recording cut short), runs to the end.
    std::uint64_t data_bytes = 0;
};

// Whether `head`, a file's first 12 bytes, begins a RIFF WAVE file.
bool is_wave_start(const std::uint8_t* head, std::size_t size);

// What a reader takes: true for a format it reads, else false with `error`
// saying why (without the file's name).
using WaveFormatCheck = std::function<bool(const riff::WAVEFORMATEX& format, std::string& error)>;

// Reads the headers of `bytes` up to the samples, `accept` asked about the
// fmt chunk as soon as it is met. False, `error` saying what is wrong
// (without the file's name), when the file is no WAVE file, cannot be read,
// lacks either chunk, or `accept` refuses its format.
bool read_wave_layout(ByteSource& bytes, WaveLayout& layout, const WaveFormatCheck& accept, std::string& error);

}  // namespace formats::wave

#endif
