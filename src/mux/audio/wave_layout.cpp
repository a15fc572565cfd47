/*
 * Turns the fields of a PCM header into the muxer's AudioFormat, packet length included, and finds
 * where a WAVE file's samples lie. pcm_format judges the fields; read_wave_layout hands it to the
 * formats reader as a callback, so a file's header meets the same limits as fields passed in
 * directly. A refusal by pcm_format puts the reason in `error` and leaves the format untouched.
 */
#include "mux/audio/wave_layout.h"

#include <algorithm>
#include <cstdio>

#include "formats/wave/wave_layout.h"
#include "formats/riff/wave_format.h"

namespace mux::graph {
namespace {

using formats::riff::kWaveFormatPcm;

std::string hex_tag(std::uint16_t tag) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", tag);
    return text;
}

// The codec's name in brackets, when the tag is one anyone names.
std::string codec_name(std::uint16_t tag) {
    // An unlisted tag adds nothing, so the message then shows the hex number alone.
    const formats::riff::WaveCodec* codec = formats::riff::find_wave_codec(tag);
    return codec != nullptr ? std::string(" (") + codec->name + ")" : std::string();
}

}  // namespace

bool pcm_format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t block_align,
                std::uint16_t bits, AudioFormat& format, std::string& error) {
    if (tag != kWaveFormatPcm) {
        error = "its samples are of format " + hex_tag(tag) + codec_name(tag) + ", not PCM";
        return false;
    }
    // Zero bits needs its own test, as 0 % 8 is 0. The block must be packed: 24-bit stereo takes 2
    // * 3 = 6 bytes.
    if (bits == 0 || bits % 8 != 0 || bits > 32 || channels == 0 || rate == 0 ||
        block_align != channels * (bits / 8)) {
        error = "its PCM format is not one of 8, 16, 24 or 32 bits a sample (" + std::to_string(channels) +
                " channels, " + std::to_string(bits) + " bits, " + std::to_string(block_align) + " bytes a sample frame, " +
                std::to_string(rate) + " Hz)";
        return false;
    }
    // Widened before multiplying: 2,000,000,000 Hz at 4 bytes would wrap in 32 bits.
    const std::uint64_t bytes_per_second = std::uint64_t{rate} * block_align;
    if (bytes_per_second > 0xFFFFFFFFu) {
        error = "its PCM format holds more bytes a second (" + std::to_string(bytes_per_second) +
                ") than a WAVE or OGM header can state";
        return false;
    }
    format.format_tag = kWaveFormatPcm;
    format.rate = rate;
    format.channels = channels;
    format.block_align = block_align;
    format.bits_per_sample = bits;
    format.bytes_per_second = static_cast<std::uint32_t>(bytes_per_second);
    // Packets of a sixteenth of a second, as ogmmerge cuts them, in whole
    // sample frames; of no more than kMostPcmPacketBytes, which a sixteenth
    // of a second reaches only past 16 MB a second.
    const std::uint32_t most = std::max<std::uint32_t>(1, kMostPcmPacketBytes / block_align);
    // 44100 Hz gives 2756 frames; a rate below 16 divides to 0 and is raised to 1. 16-bit stereo
    // is capped at 1048576 / 4 = 262144.
    format.frame_samples = static_cast<std::int32_t>(std::clamp<std::uint32_t>(rate / 16, 1, most));
    return true;
}

bool read_wave_layout(formats::ByteSource& bytes, WaveLayout& layout, std::string& error) {
    formats::wave::WaveLayout file;
    // Fills layout.format while the headers are being read, so `layout` counts only once true is
    // returned.
    const auto integer_pcm = [&](const formats::riff::WAVEFORMATEX& format, std::string& why) {
        return pcm_format(format.wFormatTag, format.nChannels, format.nSamplesPerSec, format.nBlockAlign,
                          format.wBitsPerSample, layout.format, why);
    };
    if (!formats::wave::read_wave_layout(bytes, file, integer_pcm, error)) return false;
    layout.data_offset = file.data_offset;
    layout.data_bytes = file.data_bytes;
    return true;
}

}  // namespace mux::graph
