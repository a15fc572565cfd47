#include "info/media_facts.h"

#include <algorithm>
#include <cstdio>

namespace cli {

std::optional<double> StreamFacts::bitrate_kbps() const {
    if (!size_bytes || !seconds || *seconds <= 0) return std::nullopt;
    return static_cast<double>(*size_bytes) * 8 / *seconds / 1000;
}

std::optional<double> MediaFacts::seconds() const {
    std::optional<double> longest;
    for (const StreamFacts& stream : streams)
        if (stream.seconds) longest = std::max(longest.value_or(0), *stream.seconds);
    return longest;
}

std::string wave_format_codec(std::uint16_t tag) {
    switch (tag) {
        case 0x0001: return "pcm";
        case 0x0003: return "pcm_float";
        case 0x0050: return "mp2";
        case 0x0055: return "mp3";
        case 0x00ff: return "aac";
        case 0x0161: return "wmav2";
        case 0x2000: return "ac3";
        case 0x2001: return "dts";
        case 0x566f: return "vorbis";
        case 0xf1ac: return "flac";
        default: break;
    }
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", tag);
    return text;
}

}  // namespace cli
