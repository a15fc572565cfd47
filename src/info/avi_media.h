// An AVI file's streams as `convkit info` reports them, from its headers and
// its index (or, without one, the walk over its movi lists).
#ifndef CONVKIT_INFO_INFO_AVI_MEDIA_H
#define CONVKIT_INFO_INFO_AVI_MEDIA_H

#include <string>

#include "info/media_facts.h"

namespace info {

// False when `path` is no AVI file (no RIFF "AVI " chunk with its headers).
bool read_avi_media(const std::string& path, MediaFacts& facts);

}  // namespace info

#endif
