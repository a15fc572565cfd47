// End credits from a film's pictures: the last long run of pictures that
// show light text lines on a dark ground, found by reading the film from its
// end backwards, a minute at a time, until the film before the run is seen.
#ifndef CONVKIT_CREDITS_PICTURE_PICTURE_CREDITS_H
#define CONVKIT_CREDITS_PICTURE_PICTURE_CREDITS_H

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "credits/picture/film_frames.h"

namespace credits {

enum class CreditsKind { unknown, rolling, cards };

const char* credits_kind_name(CreditsKind kind);  // "unknown", "rolling", "cards"

// What one picture read showed, for the plot.
struct PictureSample {
    std::int64_t frame = 0;
    double seconds = 0;
    double dark_fraction = 0;
    int text_ink = 0;
    bool text = false;
};

struct PictureCredits {
    bool found = false;
    double confidence = 0;  // 0 to 1: how much of the run shows text, and how long it lasts
    std::int64_t first_frame = -1;
    std::int64_t last_frame = -1;
    double first_seconds = 0;
    double last_seconds = 0;
    CreditsKind kind = CreditsKind::unknown;
    double searched_from_seconds = 0;  // the pictures read lie after this time
    bool read_failed = false;          // the film could not be read somewhere in the span searched
    std::int64_t pictures_read = 0;
    std::vector<PictureSample> samples;  // in display order
    bool cancelled = false;              // `step` said stop: the rest means nothing
};

struct PictureSearch {
    // Runs shorter than this are not credits (a title card, a sign read in a scene).
    double shortest_credits_seconds = 4;
    // Once a run is found, the film before it is read this far back for more
    // of it; then the search stops.
    double film_before_seconds = 20;
    // Where no run is found, the search stops this far from the end.
    double longest_search_seconds = 20 * 60;
    double window_seconds = 60;
    // Told after each picture read: the pictures read so far, out of those
    // of the longest search's windows (or of the whole film), and at the end
    // with both the most when the search stopped sooner. False stops the
    // search.
    std::function<bool(std::int64_t done, std::int64_t total)> step;
};

PictureCredits find_credits_in_pictures(FilmFrames& film, const PictureSearch& search = {});

// The picture of `frame` (null when it cannot be read), for thumbnails.
std::optional<Picture> picture_at(FilmFrames& film, std::int64_t frame);

}  // namespace credits

#endif
