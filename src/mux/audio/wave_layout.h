// A WAVE file's PCM samples as the muxer takes them: integer PCM of 8, 16,
// 24 or 32 bits, found by formats/wave/wave_layout.
#ifndef CONVKIT_MUX_AUDIO_WAVE_LAYOUT_H
#define CONVKIT_MUX_AUDIO_WAVE_LAYOUT_H

#include <cstdint>
#include <string>

#include "formats/byte_source.h"
#include "mux/ogm/ogm_stream_header.h"

namespace mux::graph {

// The bytes of a PCM packet at most, so that memory stays small whatever
// rate a header states.
constexpr std::uint32_t kMostPcmPacketBytes = 1 << 20;

struct WaveLayout {
    AudioFormat format;  // PCM: the tag, rate, channels, block alignment, bits
    std::uint64_t data_offset = 0;
    std::uint64_t data_bytes = 0;  // as formats::wave::WaveLayout counts them
};

// Reads the headers of `bytes` up to the samples. Anything but integer PCM
// (format tag 1, or WAVE_FORMAT_EXTENSIBLE with the PCM subformat) of 8,
// 16, 24 or 32 bits is refused, `error` saying what the file is instead
// (without the file's name).
bool read_wave_layout(formats::ByteSource& bytes, WaveLayout& layout, std::string& error);

// The format of an AVI's PCM audio stream, from its WAVEFORMATEX; false
// (`error` says why) when it is not integer PCM the muxer carries.
bool pcm_format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t block_align,
                std::uint16_t bits, AudioFormat& format, std::string& error);

}  // namespace mux::graph

#endif
