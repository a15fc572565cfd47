// Where a RIFF WAVE file keeps its PCM samples: the fmt chunk's format and
// the data chunk's place. Chunks other than fmt and data (LIST, fact, cue,
// bext…) are passed over, each padded to an even size.
#ifndef CONVKIT_MUX_GRAPH_WAVE_LAYOUT_H
#define CONVKIT_MUX_GRAPH_WAVE_LAYOUT_H

#include <cstdint>
#include <string>

#include "formats/riff/wave_format.h"
#include "mux/graph/byte_source.h"
#include "mux/graph/ogm_stream_header.h"

namespace mux::graph {

// The bytes of a PCM packet at most, so that memory stays small whatever
// rate a header states.
constexpr std::uint32_t kMostPcmPacketBytes = 1 << 20;

struct WaveLayout {
    AudioFormat format;  // PCM: the tag, rate, channels, block alignment, bits
    std::uint64_t data_offset = 0;
    // Bytes of samples. A data chunk whose size says 0 or 0xFFFFFFFF (a
    // WAVE written to a pipe, as ffmpeg does, cannot go back to set it), or
    // more than the file holds (a recording cut short), runs to the end.
    std::uint64_t data_bytes = 0;
};

// Reads the headers of `bytes` up to the samples. Anything but integer PCM
// (format tag 1, or WAVE_FORMAT_EXTENSIBLE with the PCM subformat) of 8,
// 16, 24 or 32 bits is refused, `error` saying what the file is instead
// (without the file's name).
bool read_wave_layout(ByteSource& bytes, WaveLayout& layout, std::string& error);

// Whether `head`, a file's first 12 bytes, begins a RIFF WAVE file.
bool is_wave_start(const std::uint8_t* head, std::size_t size);

// The format of an AVI's PCM audio stream, from its WAVEFORMATEX; false
// (`error` says why) when it is not integer PCM the muxer carries.
bool pcm_format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t block_align,
                std::uint16_t bits, AudioFormat& format, std::string& error);

}  // namespace mux::graph

#endif
