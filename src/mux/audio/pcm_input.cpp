/*
 * Cuts raw samples into packets, converting the integer widths that are not carried as they are.
 * open() finds the samples through the wave layout, open_samples() takes a source that is samples
 * throughout, and both hand over to start(), which fixes the packet size. next() then reads in the
 * input's layout and passes the bytes through carry_pcm() when the carried layout differs.
 */
#include "mux/audio/pcm_input.h"

#include <algorithm>
#include <cstring>

#include "formats/riff/wave_format.h"
#include "mux/audio/wave_layout.h"

namespace mux::graph {

// Only integer PCM of other than 16 bits changes: 8 bits widen to 16, wider samples become 32-bit
// float. Stereo 24-bit at 48000 Hz gets a block_align of 8 and 384000 bytes per second.
AudioFormat carried_pcm_format(const AudioFormat& input) {
    AudioFormat format = input;
    if (input.format_tag != formats::riff::kWaveFormatPcm || input.bits_per_sample == 16) return format;
    format.bits_per_sample = input.bits_per_sample == 8 ? 16 : 32;
    format.format_tag = input.bits_per_sample == 8 ? formats::riff::kWaveFormatPcm : formats::riff::kWaveFormatFloat;
    format.block_align = static_cast<std::uint16_t>(input.channels * (format.bits_per_sample / 8));
    format.bytes_per_second = input.rate * format.block_align;
    return format;
}

void carry_pcm(const AudioFormat& input, const std::uint8_t* samples, std::size_t frames, Bytes& out) {
    const AudioFormat carried = carried_pcm_format(input);
    const std::size_t count = frames * input.channels;
    out.resize(frames * carried.block_align);
    // Same layout on both sides, so the bytes are copied unchanged.
    if (carried.format_tag == input.format_tag && carried.bits_per_sample == input.bits_per_sample) {
        std::memcpy(out.data(), samples, out.size());
        return;
    }
    std::uint8_t* to = out.data();
    for (std::size_t i = 0; i < count; ++i) {
        // Flipping the top bit makes the sample signed: 128 becomes 0, 255 becomes 0x7F00 and 0
        // becomes 0x8000, written low byte first.
        if (input.bits_per_sample == 8) {
            // Unsigned 8-bit, 128 the silence.
            const std::uint16_t value = static_cast<std::uint16_t>((samples[i] ^ 0x80) << 8);
            *to++ = static_cast<std::uint8_t>(value);
            *to++ = static_cast<std::uint8_t>(value >> 8);
            continue;
        }
        const std::size_t width = input.bits_per_sample / 8;
        const std::uint8_t* from = samples + i * width;
        // The sample in the top bits of 32: a full scale of 2^31 either way.
        std::uint32_t bits = 0;
        // For 24 bits the shifts are 8, 16 and 24, which puts the sign in bit 31: bytes 00 00 40
        // give 0x40000000, or 0.5 once divided.
        for (std::size_t b = 0; b < width; ++b) bits |= static_cast<std::uint32_t>(from[b]) << (8 * (4 - width + b));
        // A float holds 24-bit samples exactly; 32-bit ones are rounded.
        const float value = static_cast<float>(static_cast<std::int32_t>(bits)) / 2147483648.0f;
        std::uint32_t word;
        std::memcpy(&word, &value, sizeof word);
        for (int b = 0; b < 4; ++b) *to++ = static_cast<std::uint8_t>(word >> (8 * b));
    }
}

bool PcmInput::start(formats::ByteSource& bytes, const AudioFormat& format, std::uint64_t length) {
    bytes_ = &bytes;
    input_ = format;
    format_ = carried_pcm_format(format);
    // Packets of no more than kMostPcmPacketBytes as carried.
    const std::int32_t most = std::max<std::int32_t>(1, static_cast<std::int32_t>(kMostPcmPacketBytes / format_.block_align));
    // Both formats get the same count of sample frames, as a packet holds equally many before and
    // after conversion; the minimum of 1 above keeps a packet from being empty.
    input_.frame_samples = format_.frame_samples = std::min(format.frame_samples, most);
    left_ = length;
    return true;
}

bool PcmInput::open(formats::ByteSource& bytes, const std::string& name) {
    WaveLayout layout;
    std::string why;
    name_ = name;
    if (!read_wave_layout(bytes, layout, why)) {
        error_ = "'" + name + "' cannot be muxed: " + why;
        return false;
    }
    if (!bytes.seek(layout.data_offset)) {
        error_ = "'" + name + "' cannot be read";
        return false;
    }
    return start(bytes, layout.format, layout.data_bytes);
}

bool PcmInput::open_samples(formats::ByteSource& bytes, const AudioFormat& format, const std::string& name) {
    name_ = name;
    if (!bytes.seek(0)) {
        error_ = "'" + name + "' cannot be read";
        return false;
    }
    return start(bytes, format, bytes.length());
}

int PcmInput::next(Bytes& frame) {
    const std::uint64_t align = input_.block_align;
    const std::uint64_t whole = static_cast<std::uint64_t>(input_.frame_samples) * align;
    // A last sample frame cut short is no sample.
    const std::uint64_t want = std::min(whole, left_ - left_ % align);
    if (want == 0) return 0;
    const bool converted = format_.format_tag != input_.format_tag || format_.bits_per_sample != input_.bits_per_sample;
    // Unconverted samples are read straight into the caller's packet; the others go through read_
    // first.
    Bytes& into = converted ? read_ : frame;
    into.resize(static_cast<std::size_t>(want));
    const std::size_t got = bytes_->read(into.data(), into.size());
    if (bytes_->failed()) {
        error_ = "'" + name_ + "' cannot be read";
        return -1;
    }
    // The file ended before its data chunk did.
    const std::size_t frames = got / align;
    // A short read clears left_, so this packet is the last.
    left_ = got == into.size() ? left_ - got : 0;
    if (converted)
        carry_pcm(input_, read_.data(), frames, frame);
    else
        frame.resize(frames * align);
    return frames > 0 ? 1 : 0;
}

}  // namespace mux::graph
