// Chapters as OGM files carry them: comment pairs CHAPTER01=00:00:00.000
// and CHAPTER01NAME=Opening, numbered from 01 in time order, in the video
// stream's comment header.
#ifndef CONVKIT_MUX_AUTHOR_OGM_CHAPTERS_H
#define CONVKIT_MUX_AUTHOR_OGM_CHAPTERS_H

#include <cstdint>
#include <vector>

#include "formats/text/chapter_file.h"
#include "mux/ogm/comment_header.h"

namespace mux::graph {

// The comments of the chapters of a part from `start` to `end` (100 ns;
// -1: to the end), timed from the part's start and numbered from 01: every
// chapter that begins within it, led by the one still running at its start.
std::vector<CommentTag> chapter_tags(const std::vector<formats::text::Chapter>& chapters, std::int64_t start, std::int64_t end);

}  // namespace mux::graph

#endif
