// What one picture shows of end credits: light text lines on a dark ground,
// over the whole picture or one side of it (names beside a picture).
#ifndef CONVKIT_CREDITS_PICTURE_PICTURE_FEATURES_H
#define CONVKIT_CREDITS_PICTURE_PICTURE_FEATURES_H

#include <cstdint>
#include <vector>

#include "credits/picture/film_frames.h"

namespace credits {

struct PictureFeatures {
    double dark_fraction = 0;  // of the whole picture
    double mean_luma = 0;
    // Ink: a light pixel with a much darker pixel two columns away, as the
    // strokes of light letters on a dark ground have on both sides.
    int ink = 0;               // ink pixels of the whole picture
    // The best column region (whole, halves, thirds): its text lines, and
    // whether they make a picture of credits.
    int text_lines = 0;
    int text_ink = 0;          // ink pixels inside those lines
    bool text = false;         // light text lines on a dark ground
    // A little ink on an otherwise dark picture, or a line or two of text
    // over a dimmed one: text fading in or rising into view.
    bool faint_text = false;
    // Ink per row over the whole width, for how far the text moved between
    // two pictures.
    std::vector<std::uint16_t> row_ink;
};

PictureFeatures measure_picture(const Picture& picture);

// The vertical shift, in rows, that best carries `earlier`'s row profile onto
// `later`'s (negative: the text moved up), searched within ±`reach` rows;
// 0 also when neither holds ink.
int profile_shift(const std::vector<std::uint16_t>& earlier, const std::vector<std::uint16_t>& later, int reach);

}  // namespace credits

#endif
