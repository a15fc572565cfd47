// Vorbis comment headers, the comment packet of every OGM stream: type
// 0x03, "vorbis", the vendor text, "KEY=value" comments (UTF-8, the key
// ASCII and matched without regard to case), the framing bit. A stream's
// language, its title, a file's comment and its chapters are comments.
#ifndef CONVKIT_MUX_OGM_COMMENT_HEADER_H
#define CONVKIT_MUX_OGM_COMMENT_HEADER_H

#include <string>
#include <vector>

#include "mux/ogm/ogm_stream_header.h"

namespace mux::graph {

struct CommentTag {
    std::string key;    // LANGUAGE, TITLE, COMMENT, CHAPTER01…
    std::string value;
};

Bytes comment_header(const std::string& vendor, const std::vector<CommentTag>& tags);

// The vendor text and comments of a comment header; false when `packet` is none.
bool read_comment_header(const Bytes& packet, std::string& vendor, std::vector<std::string>& comments);

// `packet` with `tags` set: every comment of a key among them is replaced.
// False when `packet` is no comment header.
bool comment_header_with(const Bytes& packet, const std::vector<CommentTag>& tags, Bytes& out);

// Whether `key` may name a comment: printable ASCII other than '=', not empty.
bool valid_comment_key(const std::string& key);

}  // namespace mux::graph

#endif
