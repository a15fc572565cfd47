/*
 * Reads SubRip text block by block into cues sorted by start time. Each block is tried for a time
 * line at its first line and, failing that, at its second; the lines after it up to a blank one
 * become the cue's text. A faulty block either ends the read with an error or is noted and passed
 * over, depending on whether the caller gave a list for such notes. Notes are held back until the
 * outcome is known, so a failed read adds nothing to that list.
 */
#include "formats/text/srt_reader.h"

#include <algorithm>

#include "formats/reference_time.h"
#include "formats/text/text_lines.h"

namespace formats::text {
namespace {

// `none` means the text does not have the form of a time, so another line may still be tried;
// `out_of_range` means the form is right and only the values are wrong.
enum class TimeRead { time, none, out_of_range };

// hh:mm:ss,mmm from `at`; moves `at` past it. A time of that form whose
// minutes, seconds or milliseconds run past the clock's is out of range.
TimeRead read_time(const std::string& line, std::size_t& at, std::int64_t& time) {
    std::int64_t parts[4] = {};
    const char separators[3] = {':', ':', ','};
    for (int p = 0; p < 4; ++p) {
        const std::size_t from = at;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - from < 9)
            parts[p] = parts[p] * 10 + (line[at++] - '0');
        if (at == from) return TimeRead::none;
        if (p < 3) {
            // A '.' is accepted only before the milliseconds, not in place of a colon.
            if (at >= line.size() || (line[at] != separators[p] && !(p == 2 && line[at] == '.'))) return TimeRead::none;
            ++at;
        }
    }
    // Ranges are checked after all four parts, with `at` already past the time, so the caller can
    // go on to the arrow even when the values are out of range.
    if (parts[1] > 59 || parts[2] > 59 || parts[3] > 999) return TimeRead::out_of_range;
    time = (((parts[0] * 60 + parts[1]) * 60 + parts[2]) * 1000 + parts[3]) * kUnitsPerMs;
    return TimeRead::time;
}

// An out-of-range start does not end the check: the arrow and end time must also be there before
// the line counts as a time line with bad values. Text after the end time is not looked at.
TimeRead read_times(const std::string& line, Cue& cue) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos) return TimeRead::none;
    const TimeRead start = read_time(line, at, cue.start);
    if (start == TimeRead::none) return start;
    const std::size_t arrow = line.find("-->", at);
    // Only blanks may stand between the start time and the arrow.
    if (arrow == std::string::npos || line.find_first_not_of(" \t", at) != arrow) return TimeRead::none;
    at = line.find_first_not_of(" \t", arrow + 3);
    if (at == std::string::npos) return TimeRead::none;
    const TimeRead end = read_time(line, at, cue.end);
    // With a good end time the start's result decides; otherwise the end's does.
    return end == TimeRead::time ? start : end;
}

}  // namespace

bool read_srt(const std::string& text, std::vector<Cue>& cues, std::string& error, std::vector<std::string>* skipped) {
    std::vector<std::string> lines;
    if (!utf8_lines(text, lines)) {
        error = "the subtitles are not UTF-8 text";
        return false;
    }
    cues.clear();
    std::vector<std::string> faults;
    // The header has no increment: each path through the body moves `i` past what it used.
    for (std::size_t i = 0; i < lines.size();) {
        if (lines[i].find_first_not_of(" \t") == std::string::npos) {
            ++i;
            continue;
        }
        // The number line may be missing; the time line may not.
        Cue cue;
        std::size_t times = i;
        std::string fault;
        TimeRead read = read_times(lines[times], cue);
        // Only `none` moves on to the next line. At the end of the file `times` becomes
        // lines.size(), which the fault branch below has to allow for.
        if (read == TimeRead::none && ++times < lines.size()) read = read_times(lines[times], cue);
        if (read == TimeRead::out_of_range) {
            fault = "line " + std::to_string(times + 1) +
                    " of the subtitles holds a time past the clock's range (minutes and seconds run to 59, "
                    "milliseconds to 999): '" + lines[times] + "'";
        } else if (read == TimeRead::none) {
            // The line where the time line should be: the block's second,
            // or its first when it has only one.
            const bool one_line = times >= lines.size() || lines[times].find_first_not_of(" \t") == std::string::npos;
            fault = "line " + std::to_string(one_line ? i + 1 : times + 1) +
                    " of the subtitles is no time line (00:00:01,000 --> 00:00:02,000)";
        }
        else if (cue.end < cue.start)
            fault = "line " + std::to_string(times + 1) + " of the subtitles ends before it starts";
        if (!fault.empty()) {
            if (skipped == nullptr) {
                error = fault;
                return false;
            }
            faults.push_back(fault);
            // The rest of the block goes with it.
            while (i < lines.size() && lines[i].find_first_not_of(" \t") != std::string::npos) ++i;
            continue;
        }
        // A time line with no text below it still gives a cue, with empty text.
        for (i = times + 1; i < lines.size() && lines[i].find_first_not_of(" \t") != std::string::npos; ++i)
            cue.text += (cue.text.empty() ? "" : "\r\n") + lines[i];
        cues.push_back(std::move(cue));
    }
    // An input with no blocks at all succeeds with no cues; this fails only when every block was
    // faulty.
    if (cues.empty() && !faults.empty()) {
        error = faults.front() + ", and the file holds no cue";
        return false;
    }
    if (skipped != nullptr)
        for (const std::string& fault : faults) skipped->push_back(fault + "; that cue is left out");
    // Cues that start together keep their file order.
    std::stable_sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) { return a.start < b.start; });
    return true;
}

}  // namespace formats::text
