/*
 * Derives bit rate and playing time from the optional figures of the streams, and names an audio
 * format from its tag and sample width.
 */
#include "info/media_facts.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "formats/riff/wave_format.h"

namespace info {

std::optional<double> StreamFacts::bitrate_kbps() const {
    // A zero length would divide by zero.
    if (!size_bytes || !seconds || *seconds <= 0) return std::nullopt;
    // 1,000,000 bytes over 50 s give 160.
    return static_cast<double>(*size_bytes) * 8 / *seconds / 1000;
}

std::optional<double> MediaFacts::seconds() const {
    // Streams of 10 s and 12 s in link 0 and one of 5 s in link 1 give 17 s.
    std::map<int, double> longest;  // by link
    for (const StreamFacts& stream : streams)
        if (stream.seconds) longest[stream.link] = std::max(longest[stream.link], *stream.seconds);
    if (longest.empty()) return std::nullopt;
    double sum = 0;
    for (const auto& link : longest) sum += link.second;
    return sum;
}

std::string wave_format_codec(std::uint16_t tag, std::uint16_t bits) {
    // ffprobe names PCM by its samples' layout (8 bits unsigned, more signed).
    if (tag == formats::riff::kWaveFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
        return bits == 8 ? "pcm_u8" : "pcm_s" + std::to_string(bits) + "le";
    if (tag == formats::riff::kWaveFormatFloat && (bits == 32 || bits == 64)) return "pcm_f" + std::to_string(bits) + "le";
    // PCM or float of other widths falls through to here.
    if (const formats::riff::WaveCodec* codec = formats::riff::find_wave_codec(tag)) return codec->id;
    // "0x", four digits and the terminator need 7 bytes.
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", tag);
    return text;
}

}  // namespace info
