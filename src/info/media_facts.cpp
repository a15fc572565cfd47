#include "info/media_facts.h"

#include <algorithm>
#include <cstdio>

#include "formats/wave/wave_tags.h"

namespace info {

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
    const formats::wave::WaveTag* row = formats::wave::find_wave_tag(tag);
    if (row != nullptr && row->codec != nullptr) return row->codec;
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", tag);
    return text;
}

}  // namespace info
