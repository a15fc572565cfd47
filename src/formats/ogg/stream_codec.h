// The codec a logical Ogg stream carries, named from the leading bytes of
// its first packet. No libogg here: callers hand in the packet's bytes.
#ifndef CONVKIT_FORMATS_OGG_STREAM_CODEC_H
#define CONVKIT_FORMATS_OGG_STREAM_CODEC_H

#include <cstddef>

namespace formats::ogg {

struct StreamCodec {
    // Short and lower case, as reports list it: "theora", "vorbis", "opus",
    // "flac", "speex", "skeleton", "kate", "ogm" (video, audio or text), or
    // "unknown".
    const char* id;
    // As a sentence names it: "Theora", "OGM video", ..., "an unknown codec".
    const char* name;
};

// The codec of the stream whose first packet is `packet` (`size` bytes; the
// leading 8 are enough).
StreamCodec stream_codec(const unsigned char* packet, std::size_t size);

}  // namespace formats::ogg

#endif
