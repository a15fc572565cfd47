/*
 * Names a stream's codec by comparing the start of its first packet with a table of signatures,
 * tried in order.
 */
#include "formats/ogg/stream_codec.h"

#include <cstring>

namespace formats::ogg {

StreamCodec stream_codec(const unsigned char* packet, std::size_t size) {
    struct Magic {
        const char* bytes;
        std::size_t length;
        StreamCodec codec;
    };
    // Some literals are split because a hex escape would swallow a following hex digit, such as
    // the F of FLAC.
    static const Magic kMagics[] = {
        {"\x80theora", 7, {"theora", "Theora"}},
        {"\x01vorbis", 7, {"vorbis", "Vorbis"}},
        {"OpusHead", 8, {"opus", "Opus"}},
        {"\x7f" "FLAC", 5, {"flac", "FLAC"}},
        {"fLaC", 4, {"flac", "FLAC"}},
        {"Speex   ", 8, {"speex", "Speex"}},
        {"fishead", 8, {"skeleton", "Skeleton"}},  // the terminating zero is part of the magic
        {"\x80kate", 5, {"kate", "Kate"}},
        {"\x01video", 6, {"ogm", "OGM video"}},
        {"\x01" "audio", 6, {"ogm", "OGM audio"}},
        {"\x01text", 5, {"ogm", "OGM text"}},
    };
    // The size test runs first, so a short packet is not read past its end.
    for (const Magic& magic : kMagics)
        if (size >= magic.length && std::memcmp(packet, magic.bytes, magic.length) == 0) return magic.codec;
    return {"unknown", "an unknown codec"};
}

}  // namespace formats::ogg
