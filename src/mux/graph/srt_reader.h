// SubRip (.srt) subtitles: blocks of a number line, a time line
// "00:00:01,500 --> 00:00:04,000" (a '.' for the ',' too, position
// coordinates after it left aside) and the text lines, a blank line
// between blocks.
#ifndef CONVKIT_MUX_GRAPH_SRT_READER_H
#define CONVKIT_MUX_GRAPH_SRT_READER_H

#include <cstdint>
#include <string>
#include <vector>

namespace mux::graph {

struct Cue {
    std::int64_t start = 0;  // 100 ns units
    std::int64_t end = 0;
    std::string text;  // UTF-8, lines joined by "\r\n" as SubRip has them
};

// Reads UTF-8 text (a byte order mark passed over; LF or CR LF). Cues come
// back in the order they start. False, with `error` naming the line, on a
// block without a time line, a time that is not one, an end before its
// start, or text that is not UTF-8. `charset_may_help` tells whether text in
// another character set could be what went wrong (not for a time line read
// right whose figures are out of range or out of order).
bool read_srt(const std::string& text, std::vector<Cue>& cues, std::string& error,
              bool* charset_may_help = nullptr);

}  // namespace mux::graph

#endif
