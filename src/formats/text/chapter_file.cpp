/*
 * Parses simple chapter files strictly: the first line that does not fit ends the parse with an
 * error. Lines are gathered in a map keyed by chapter number, so a chapter's time and name may
 * come in either order and apart from each other. Once every line has been accepted, the entries
 * are checked for a time, copied out and sorted by it.
 */
#include "formats/text/chapter_file.h"

#include <algorithm>
#include <map>

#include "formats/reference_time.h"
#include "formats/text/text_lines.h"

namespace formats::text {
namespace {

// Reads exactly `count` decimal digits, with no sign or blank allowed. Callers pass at most 6,
// which keeps `value` far from overflow.
bool digits(const std::string& text, std::size_t from, std::size_t count, std::int64_t& value) {
    if (from + count > text.size()) return false;
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// hh:mm:ss.sss (the hours may take more digits), in 100 ns units.
bool parse_chapter_time(const std::string& text, std::int64_t& time) {
    // The exact length fixes where the later separators stand: "01:02:03.004" has its colon at 2
    // and 12 characters. That is what lets them be indexed below without bounds checks.
    const std::size_t colon = text.find(':');
    if (colon == 0 || colon == std::string::npos || colon > 6 || text.size() != colon + 10) return false;
    std::int64_t hours, minutes, seconds, ms;
    if (!digits(text, 0, colon, hours) || !digits(text, colon + 1, 2, minutes) || text[colon + 3] != ':' ||
        !digits(text, colon + 4, 2, seconds) || text[colon + 6] != '.' || !digits(text, colon + 7, 3, ms) ||
        minutes > 59 || seconds > 59)
        return false;
    // 01:02:03.004 is 3723 seconds and 4 ms, so 3723004 ms before scaling.
    time = (((hours * 60 + minutes) * 60 + seconds) * 1000 + ms) * kUnitsPerMs;
    return true;
}

}  // namespace

bool parse_chapters(const std::string& text, std::vector<Chapter>& chapters, std::string& error) {
    std::vector<std::string> lines;
    if (!utf8_lines(text, lines)) {
        error = "the chapter file is not UTF-8 text";
        return false;
    }
    // Flags record what was seen, since an empty name and a time of 0 are both valid values.
    struct Entry {
        bool timed = false, named = false;
        Chapter chapter;
    };
    // The key is the numeric value, so CHAPTER1 and CHAPTER01 are the same chapter.
    std::map<std::int64_t, Entry> entries;
    for (std::size_t line_number = 1; line_number <= lines.size(); ++line_number) {
        const std::string& line = lines[line_number - 1];
        if (line.empty()) continue;
        const auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(line_number) + " of the chapter file " + why;
            return false;
        };
        // 7 is the length of "CHAPTER"; the prefix itself is checked after the digits are scanned.
        std::size_t at = 7;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
        std::int64_t number;
        if (line.compare(0, 7, "CHAPTER") != 0 || at == 7 || at - 7 > 6 || !digits(line, 7, at - 7, number))
            return bad("is not CHAPTERnn=hh:mm:ss.sss or CHAPTERnnNAME=text");
        Entry& entry = entries[number];
        // `at` is at most the line's length here, so compare and substr cannot throw.
        if (line.compare(at, 5, "NAME=") == 0) {
            if (entry.named) return bad("names chapter " + std::to_string(number) + " a second time");
            entry.named = true;
            entry.chapter.name = line.substr(at + 5);
        } else if (line.compare(at, 1, "=") == 0) {
            if (entry.timed) return bad("times chapter " + std::to_string(number) + " a second time");
            if (!parse_chapter_time(line.substr(at + 1), entry.chapter.time))
                return bad("has no time of the form hh:mm:ss.sss");
            entry.timed = true;
        } else {
            return bad("is not CHAPTERnn=hh:mm:ss.sss or CHAPTERnnNAME=text");
        }
    }
    // Until here `chapters` keeps its old contents, so a refused line leaves it alone.
    chapters.clear();
    // A time without a name passes, with the name left empty.
    for (const auto& [number, entry] : entries) {
        if (!entry.timed) {
            error = "chapter " + std::to_string(number) + " of the chapter file has a name but no time";
            return false;
        }
        chapters.push_back(entry.chapter);
    }
    // Being stable, the sort leaves chapters of equal time in order of their numbers.
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const Chapter& a, const Chapter& b) { return a.time < b.time; });
    return true;
}

}  // namespace formats::text
