// Chapters as OGM files carry them, and as chapter files for them are
// written: comment pairs CHAPTER01=00:00:00.000 and CHAPTER01NAME=Opening,
// numbered from 01 in time order, in the video stream's comment header.
#ifndef CONVKIT_MUX_GRAPH_OGM_CHAPTERS_H
#define CONVKIT_MUX_GRAPH_OGM_CHAPTERS_H

#include <cstdint>
#include <string>
#include <vector>

#include "mux/ogm/comment_header.h"

namespace mux::graph {

struct Chapter {
    std::int64_t time = 0;  // 100 ns units
    std::string name;       // UTF-8
};

// Reads a chapter file: CHAPTERnn=hh:mm:ss.sss and CHAPTERnnNAME=text lines
// (LF or CR LF ends, a UTF-8 byte order mark, blank lines passed over), a
// name for every time. Chapters come back in time order. False, with
// `error` naming the line, on anything else: another line, a time that is
// not one, a number given twice, a name without its time, text that is
// not UTF-8.
bool parse_chapters(const std::string& text, std::vector<Chapter>& chapters, std::string& error);

// The comments of the chapters of a part from `start` to `end` (100 ns;
// -1: to the end), timed from the part's start and numbered from 01: every
// chapter that begins within it, led by the one still running at its start.
std::vector<CommentTag> chapter_tags(const std::vector<Chapter>& chapters, std::int64_t start, std::int64_t end);

}  // namespace mux::graph

#endif
