#include "formats/wave/wave_layout.h"

#include <vector>

#include "formats/riff/chunk.h"

namespace formats::wave {
namespace {

using riff::fourcc;
using riff::read_le32;

// A fmt chunk beyond this is no format anyone writes.
constexpr std::uint32_t kMostFormatBytes = 4096;

// The format of a fmt chunk of `bytes`, its codec's tag in wFormatTag;
// false (`error` says why) for an extension cut short or a subformat of
// no registered tag.
bool chunk_format(const std::vector<std::uint8_t>& bytes, riff::WAVEFORMATEX& format, std::string& error) {
    format = riff::read_wave_format(bytes);
    format.wFormatTag = riff::read_codec_format_tag(bytes);
    if (format.wFormatTag != riff::kWaveFormatExtensible) return true;
    error = bytes.size() < riff::kWaveFormatExtensibleSize
                ? "its extensible fmt chunk is " + std::to_string(bytes.size()) + " bytes long"
                : "its samples are of an extensible format that is not PCM";
    return false;
}

}  // namespace

bool is_wave_start(const std::uint8_t* head, std::size_t size) {
    return size >= 12 && read_le32(head) == fourcc("RIFF") && read_le32(head + 8) == fourcc("WAVE");
}

bool read_wave_layout(ByteSource& bytes, WaveLayout& layout, const WaveFormatCheck& accept, std::string& error) {
    std::uint8_t head[12];
    if (!bytes.seek(0) || bytes.read(head, sizeof head) != sizeof head || !is_wave_start(head, sizeof head)) {
        error = "it is no WAVE file";
        return false;
    }
    riff::ByteSourceChunks file(bytes);
    const std::int64_t length = file.length();
    bool have_format = false;
    bool have_data = false;
    // The RIFF size is not trusted: a streamed file leaves it unset. No list
    // is looked into, so a LIST chunk is passed over whatever it holds.
    riff::ChunkWalker walker(file, sizeof head, length, riff::ListTypes::not_read);
    riff::Chunk chunk;
    while (!(have_format && have_data) && walker.next(chunk)) {
        if (chunk.id == fourcc("fmt ")) {
            if (chunk.declared_size < 16 || chunk.declared_size > kMostFormatBytes || chunk.truncated) {
                error = "its fmt chunk is " + std::to_string(chunk.declared_size) + " bytes long";
                return false;
            }
            std::vector<std::uint8_t> fmt(chunk.declared_size);
            if (!file.read_at(chunk.data, fmt.data(), fmt.size())) break;
            if (!chunk_format(fmt, layout.format, error) || !accept(layout.format, error)) return false;
            have_format = true;
        } else if (chunk.id == fourcc("data")) {
            // A writer who cannot seek back leaves 0 or the unknown size.
            const bool unknown =
                chunk.declared_size == 0 || chunk.declared_size == riff::kUnknownChunkSize || chunk.truncated;
            layout.data_offset = static_cast<std::uint64_t>(chunk.data);
            layout.data_bytes = static_cast<std::uint64_t>(unknown ? length - chunk.data : chunk.size());
            have_data = true;
            // A data chunk of unknown size runs to the end: no chunk follows.
            if (unknown) break;
        }
    }
    if (bytes.failed()) {
        error = "it cannot be read";
        return false;
    }
    if (!have_format || !have_data) {
        error = !have_format ? "it holds no fmt chunk before its samples" : "it holds no data chunk";
        return false;
    }
    return true;
}

}  // namespace formats::wave
