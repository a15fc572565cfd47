// An Ogg file's logical streams as `convkit info` reports them: each one's
// codec and figures from its identification header, its tags from its
// comment header, its packets, bytes and length from its pages. Covers
// Vorbis, Theora, Opus, FLAC, Speex, Kate, Skeleton and the OGM streams of
// Ogg media files (video, audio, text).
#ifndef CONVKIT_INFO_INFO_OGG_MEDIA_H
#define CONVKIT_INFO_INFO_OGG_MEDIA_H

#include <string>

#include "info/media_facts.h"

namespace info {

// False when `path` does not begin with an Ogg page. Memory stays constant:
// of each stream only its first two packets' leading bytes are kept.
bool read_ogg_media(const std::string& path, MediaFacts& facts);

}  // namespace info

#endif
