/*
 * Finds the PCM samples of a WAVE file and checks that their format is one the muxer carries.
 * read_wave_layout walks the chunks from the RIFF header until it has both fmt and data, and hands
 * the fields of fmt to pcm_format, which checks them and derives the byte rate and packet size.
 * pcm_format works on bare numbers, so formats from other containers pass the same checks.
 * Refusals return false with a text that leaves out the file's name.
 */
#include "mux/graph/wave_layout.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "formats/riff/wave_format.h"
#include "platform/byte_order.h"

namespace mux::graph {
namespace {

using platform::fourcc;
using platform::read_le16;
using platform::read_le32;

// Sizes that a writer who cannot seek back leaves in a data chunk.
constexpr std::uint32_t kUnknownSizes[] = {0, 0xFFFFFFFFu};
// A fmt chunk beyond this is no format anyone writes.
constexpr std::uint32_t kMostFormatBytes = 4096;

// Eight bytes suffice: "0x", four digits and the terminating zero take seven.
std::string hex_tag(std::uint16_t tag) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", tag);
    return text;
}

// The codec's name in brackets, when the tag is one anyone names.
std::string codec_name(std::uint16_t tag) {
    const formats::riff::WaveCodec* codec = formats::riff::find_wave_codec(tag);
    return codec != nullptr ? std::string(" (") + codec->name + ")" : std::string();
}

}  // namespace

// The size is tested first, so a shorter head is never read past its end. Bytes 4 to 7, the RIFF
// size, are not looked at.
bool is_wave_start(const std::uint8_t* head, std::size_t size) {
    return size >= 12 && read_le32(head) == fourcc("RIFF") && read_le32(head + 8) == fourcc("WAVE");
}

// `format` is written only after all checks have passed, so a refusal leaves it as it was.
bool pcm_format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t block_align,
                std::uint16_t bits, AudioFormat& format, std::string& error) {
    if (tag != formats::riff::kWaveFormatPcm) {
        error = "its samples are of format " + hex_tag(tag) + codec_name(tag) + ", not PCM";
        return false;
    }
    // The block alignment must be exactly the channels times the bytes a sample, 4 for 16-bit
    // stereo. That also rules out 0, which the division by block_align below relies on.
    if (bits == 0 || bits % 8 != 0 || bits > 32 || channels == 0 || rate == 0 ||
        block_align != channels * (bits / 8)) {
        error = "its PCM format is not one of 8, 16, 24 or 32 bits a sample (" + std::to_string(channels) +
                " channels, " + std::to_string(bits) + " bits, " + std::to_string(block_align) + " bytes a sample frame, " +
                std::to_string(rate) + " Hz)";
        return false;
    }
    // Multiplied in 64 bits, as the product of a 32-bit rate and the alignment can pass the 32-bit
    // field it is stored in.
    const std::uint64_t bytes_per_second = std::uint64_t{rate} * block_align;
    if (bytes_per_second > 0xFFFFFFFFu) {
        error = "its PCM format holds more bytes a second (" + std::to_string(bytes_per_second) +
                ") than a WAVE or OGM header can state";
        return false;
    }
    format.format_tag = formats::riff::kWaveFormatPcm;
    format.rate = rate;
    format.channels = channels;
    format.block_align = block_align;
    format.bits_per_sample = bits;
    format.bytes_per_second = static_cast<std::uint32_t>(bytes_per_second);
    // Packets of a sixteenth of a second, as ogmmerge cuts them, in whole
    // sample frames; of no more than kMostPcmPacketBytes, which a sixteenth
    // of a second reaches only past 16 MB a second.
    const std::uint32_t most = std::max<std::uint32_t>(1, kMostPcmPacketBytes / block_align);
    // 44100 Hz gives 2756 sample frames a packet. A rate below 16 would give 0 and is raised to 1;
    // `most` is at least 1 as well, since std::clamp needs its bounds in order.
    format.frame_samples = static_cast<std::int32_t>(std::clamp<std::uint32_t>(rate / 16, 1, most));
    return true;
}

// The layout is filled as the walk goes: after a failure its format may already be set, while the
// data fields are set only on success.
bool read_wave_layout(ByteSource& bytes, WaveLayout& layout, std::string& error) {
    std::uint8_t head[12];
    if (!bytes.seek(0) || bytes.read(head, sizeof head) != sizeof head || !is_wave_start(head, sizeof head)) {
        error = "it is no WAVE file";
        return false;
    }
    const std::uint64_t length = bytes.length();
    std::uint64_t at = sizeof head;
    bool have_format = false;
    bool have_data = false;
    std::uint64_t data_at = 0, data_bytes = 0;
    // The RIFF size is not trusted: a streamed file leaves it unset.
    while (at + 8 <= length && !(have_format && have_data)) {
        std::uint8_t chunk[8];
        // Seeks for every chunk, because reading a fmt body moves the position. A short read
        // leaves the loop, and the checks after it decide which error is given.
        if (!bytes.seek(at) || bytes.read(chunk, 8) != 8) break;
        const std::uint32_t id = read_le32(chunk), size = read_le32(chunk + 4);
        const std::uint64_t body = at + 8;
        if (id == fourcc("fmt ")) {
            // At least 16 bytes, since the fields read below reach up to offset 16. The upper
            // limits come before the allocation, so a false size cannot ask for a huge buffer.
            if (size < 16 || size > kMostFormatBytes || body + size > length) {
                error = "its fmt chunk is " + std::to_string(size) + " bytes long";
                return false;
            }
            std::vector<std::uint8_t> fmt(size);
            if (bytes.read(fmt.data(), size) != size) break;
            const std::uint16_t tag = formats::riff::read_codec_format_tag(fmt);
            // A tag that is still extensible here stands for no plain format: either the chunk is
            // too short to hold a subformat, or the subformat is not PCM.
            if (tag == formats::riff::kWaveFormatExtensible) {
                error = size < formats::riff::kWaveFormatExtensibleSize
                            ? "its extensible fmt chunk is " + std::to_string(size) + " bytes long"
                            : "its samples are of an extensible format that is not PCM";
                return false;
            }
            // The byte rate stored at offset 8 is passed over, as pcm_format works it out from the
            // rate and alignment.
            if (!pcm_format(tag, read_le16(fmt.data() + 2), read_le32(fmt.data() + 4), read_le16(fmt.data() + 12),
                            read_le16(fmt.data() + 14), layout.format, error))
                return false;
            have_format = true;
        } else if (id == fourcc("data")) {
            data_at = body;
            // With samples beginning at 44 in a file of 1000 bytes, a size of 0 is taken as 956
            // bytes.
            const bool unknown = size == kUnknownSizes[0] || size == kUnknownSizes[1] || body + size > length;
            data_bytes = unknown ? length - body : size;
            have_data = true;
            // A data chunk of unknown size runs to the end: no chunk follows.
            if (unknown) break;
        }
        // An odd size is followed by a pad byte: a chunk of 5 bytes takes 6. The sum is made in 64
        // bits, so a size near 0xFFFFFFFF cannot wrap round and send the walk backwards.
        at = body + size + (size & 1);
    }
    // Comes before the test for missing chunks, as a read error also ends the loop early and would
    // otherwise be reported as a missing chunk.
    if (bytes.failed()) {
        error = "it cannot be read";
        return false;
    }
    // A fmt chunk after a data chunk of known size is still found, since the walk goes on until it
    // has both. After one of unknown size there is nothing left to walk, and the file is refused.
    if (!have_format || !have_data) {
        error = !have_format ? "it holds no fmt chunk before its samples" : "it holds no data chunk";
        return false;
    }
    layout.data_offset = data_at;
    layout.data_bytes = data_bytes;
    return true;
}

}  // namespace mux::graph
