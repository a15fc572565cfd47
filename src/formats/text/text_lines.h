// The lines of a small text file that an OGM carries parts of (subtitles,
// chapters): UTF-8, a byte order mark passed over, lines ended by LF or
// CR LF (the CR left out), the last one with or without its end.
#ifndef CONVKIT_FORMATS_TEXT_TEXT_LINES_H
#define CONVKIT_FORMATS_TEXT_TEXT_LINES_H

#include <string>
#include <vector>

namespace formats::text {

// False when `text` is not UTF-8 (or holds a NUL).
bool utf8_lines(const std::string& text, std::vector<std::string>& lines);

}  // namespace formats::text

#endif
