// Chapter files as ogmmerge and mkvmerge read them ("simple" chapters):
// CHAPTER01=00:00:00.000 and CHAPTER01NAME=Opening line pairs.
#ifndef CONVKIT_FORMATS_TEXT_CHAPTER_FILE_H
#define CONVKIT_FORMATS_TEXT_CHAPTER_FILE_H

#include <cstdint>
#include <string>
#include <vector>

namespace formats::text {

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

}  // namespace formats::text

#endif
