// The pictures behind an end-credits answer, as SVG text: for a log, its
// block values, the threshold, the blocks the backward scan looked at, and
// where it put the credits; for a film, the text each picture read showed
// and thumbnails of the answer. Writing the text is the caller's.
#ifndef CONVKIT_CREDITS_PLOT_CREDITS_PLOT_H
#define CONVKIT_CREDITS_PLOT_CREDITS_PLOT_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "credits/block_table.h"
#include "credits/credits_drop.h"
#include "credits/end_credits.h"
#include "credits/picture/picture_credits.h"

namespace credits {

// The plot of a log's detection. `title` is shown above the plot (the log's
// name); `fps`, when above 0, gives the frames as times. `drop` is the
// tool's own estimate.
std::string credits_plot_svg(const std::string& title, const BlockTable& table, const Detection& detection,
                             const CreditsDrop& drop, double fps);

// A value axis's tick label: in k, M or G where `scale_of` (the axis's top,
// or on a logarithmic axis the value itself) is past 9999 ("1.2M"), with as
// many decimals as the step between ticks needs.
std::string value_tick_label(double value, double step, double scale_of);

// One picture shown beside a film's curve.
struct FilmThumbnail {
    std::int64_t frame = 0;
    std::string label;
    Picture picture;
};

// The pictures a person checks the answer by: the last film frame, the
// first credits frame and one two seconds into them; without credits, the
// last frame. Those that cannot be read are left out. `go_on` is asked
// before each is read; once it says no, no more are.
std::vector<FilmThumbnail> film_thumbnails(FilmFrames& film, const PictureCredits& found, double fps,
                                           const std::function<bool()>& go_on);

// The plot of an answer from a film's pictures, the thumbnails as PNG
// inside the SVG.
std::string film_credits_plot_svg(const std::string& title, const PictureCredits& found, double fps,
                                  const std::vector<FilmThumbnail>& thumbnails);

}  // namespace credits

#endif
