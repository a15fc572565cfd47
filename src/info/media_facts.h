// What a media file holds, stream by stream, as `convkit info` reports it.
// Every figure is optional: a stream gives only what its headers and its
// packets tell (an AVI stream no language, an Ogg text stream no rate).
#ifndef CONVKIT_INFO_INFO_MEDIA_FACTS_H
#define CONVKIT_INFO_INFO_MEDIA_FACTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace info {

struct StreamFacts {
    std::string kind;   // "video", "audio", "text" or "data"
    std::string codec;  // an AVI video's fourcc ("XVID"), an audio format ("mp3"), an Ogg codec ("vorbis")
    std::optional<std::int64_t> frame_count;   // video: frames (dropped ones included)
    std::optional<std::int64_t> packet_count;  // data packets or chunks that hold bytes, headers not counted
    std::optional<double> seconds;
    std::optional<double> frame_rate;
    std::optional<std::int64_t> width, height;
    std::optional<std::int64_t> channels;
    std::optional<std::int64_t> samplerate_hz;
    std::optional<std::int64_t> size_bytes;  // of the data packets
    std::optional<std::string> language, title;
    // The link of a chained Ogg file (links played one after another, as
    // `cat a.ogg b.ogg` makes) that the stream belongs to, from 0.
    int link = 0;

    // size_bytes over seconds, in kbit/s.
    std::optional<double> bitrate_kbps() const;
};

struct MediaFacts {
    std::string format;  // "avi", "ogg", or "ogm" (an Ogg file with OGM streams)
    std::int64_t size_bytes = 0;
    std::vector<StreamFacts> streams;
    std::vector<std::string> warnings;

    // The longest stream's, or in a chained Ogg file the sum over its
    // links of each link's longest stream.
    std::optional<double> seconds() const;
};

// The audio formats that AVI and OGM files carry, by their WAVEFORMATEX tag
// (an extensible format's by its SubFormat) and bits a sample, named as
// ffprobe names their codecs ("mp3", "ac3", "pcm_s16le"); any other as "0x....".
std::string wave_format_codec(std::uint16_t tag, std::uint16_t bits);

}  // namespace info

#endif
