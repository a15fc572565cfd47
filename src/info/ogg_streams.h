// The logical streams an Ogg file begins with, as the tool reports them.
#ifndef CONVKIT_INFO_OGG_STREAMS_H
#define CONVKIT_INFO_OGG_STREAMS_H

#include <string>
#include <vector>

namespace info {

// The codec of each logical stream that the file begins with, before any
// stream's data, in their order: "theora", "vorbis", "opus", "flac",
// "speex", "skeleton", "kate", "ogm", or "unknown". Later links of a chained
// file are not among them. Empty when the file cannot be read or is no
// regular file (a pipe is left for the cut to read).
std::vector<std::string> stream_codecs(const std::string& name);

// The same without the first stream: those a cut of the first leaves out.
std::vector<std::string> streams_beside_first(const std::string& name);

}  // namespace info

#endif
