// An AVI file's streams as `convkit info` reports them, from its headers and
// its index (or, without one, the walk over its movi lists).
#ifndef CONVKIT_INFO_INFO_AVI_MEDIA_H
#define CONVKIT_INFO_INFO_AVI_MEDIA_H

#include <string>

#include "info/media_facts.h"

namespace info {

// False when `path` is no AVI file (no RIFF "AVI " chunk with its headers).
bool read_avi_media(const std::string& path, MediaFacts& facts);

// The warning for an AVI whose index gives its first video stream fewer
// frames than the stream header counts although the file is whole (an
// entry that points past the file's end ends the index there): what reads
// the index reads only those; it names `path`. Empty otherwise, and for no
// AVI. (Info's record warns of the same without the name.)
std::string short_index_warning(const std::string& path);

}  // namespace info

#endif
