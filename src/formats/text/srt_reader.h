// SubRip (.srt) subtitles: blocks of a number line, a time line
// "00:00:01,500 --> 00:00:04,000" (a '.' for the ',' too, position
// coordinates after it left aside) and the text lines, a blank line
// between blocks.
#ifndef CONVKIT_FORMATS_TEXT_SRT_READER_H
#define CONVKIT_FORMATS_TEXT_SRT_READER_H

#include <cstdint>
#include <string>
#include <vector>

namespace formats::text {

struct Cue {
    std::int64_t start = 0;  // 100 ns units
    std::int64_t end = 0;
    std::string text;  // UTF-8, lines joined by "\r\n" as SubRip has them
};

// Reads UTF-8 text (a byte order mark passed over; LF or CR LF). Cues come
// back in the order they start. A block without a time line, with a time
// that is not one or an end before its start is no cue: with `skipped`,
// it is left out and `skipped` gets why, naming its line; without, it
// fails the file. False, with `error` saying why, for text that is not
// UTF-8, and for a file of such blocks and no cue at all.
bool read_srt(const std::string& text, std::vector<Cue>& cues, std::string& error,
              std::vector<std::string>* skipped = nullptr);

}  // namespace formats::text

#endif
