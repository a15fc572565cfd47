/*
 * Turns a film's chapter list into the numbered comment pairs of one part, with times counted from
 * that part's start.
 */
#include "mux/author/ogm_chapters.h"

#include <algorithm>
#include <string>

#include "formats/reference_time.h"

namespace mux::graph {
namespace {

using formats::kUnitsPerMs;

// `value` in decimal, at least `width` digits.
std::string padded(std::int64_t value, std::size_t width) {
    std::string text = std::to_string(value);
    return std::string(text.size() < width ? width - text.size() : 0, '0') + text;
}

// Drops what is below a millisecond; 3725042 ms gives 01:02:05.042.
std::string time_text(std::int64_t time) {
    const std::int64_t ms = time / kUnitsPerMs;
    return padded(ms / 3600000, 2) + ":" + padded(ms / 60000 % 60, 2) + ":" + padded(ms / 1000 % 60, 2) + "." +
           padded(ms % 1000, 3);
}

}  // namespace

std::vector<CommentTag> chapter_tags(const std::vector<formats::text::Chapter>& chapters, std::int64_t start,
                                     std::int64_t end) {
    std::vector<formats::text::Chapter> inside;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const std::int64_t time = chapters[i].time;
        // Relies on the time order: no later chapter can lie inside. A negative end sets no limit.
        if (end >= 0 && time >= end) break;
        // Of the chapters before the start, only the one whose successor begins after it counts as
        // running. With chapters at 0, 10 and 20 minutes and a start at 15, the second leads at
        // 00:00:00.000 and the third follows at 00:05:00.000.
        const bool running = time < start && (i + 1 == chapters.size() || chapters[i + 1].time > start);
        if (time >= start || running) inside.push_back({std::max<std::int64_t>(time - start, 0), chapters[i].name});
    }
    std::vector<CommentTag> tags;
    for (std::size_t i = 0; i < inside.size(); ++i) {
        const std::string key = "CHAPTER" + padded(static_cast<std::int64_t>(i + 1), 2);
        tags.push_back({key, time_text(inside[i].time)});
        tags.push_back({key + "NAME", inside[i].name});
    }
    return tags;
}

}  // namespace mux::graph
