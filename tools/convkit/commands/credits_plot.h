// The picture behind an end-credits answer: the block values of the log, the
// threshold, the blocks the backward scan looked at, and where it put the
// credits, as an SVG file.
#ifndef CONVKIT_TOOL_CREDITS_PLOT_H
#define CONVKIT_TOOL_CREDITS_PLOT_H

#include <cstdint>
#include <string>
#include <vector>

#include "credits/credits_drop.h"
#include "credits/end_credits.h"
#include "credits/picture/picture_credits.h"

namespace cli {

// Writes the plot; throws OperationFailed when the file cannot be written.
// `title` is shown above the plot (the log's name); `fps`, when above 0,
// adds the credits time to its label. `drop` is the tool's own estimate.
// `shown`: the output's name as the user gave it, for the failure's message.
void write_credits_plot(const std::string& path, const std::string& shown, const std::string& title,
                        const credits::BlockTable& table, const credits::Detection& detection,
                        const credits::CreditsDrop& drop, double fps);

// A value axis's tick label: in k, M or G where `scale_of` (the axis's top,
// or on a logarithmic axis the value itself) is past 9999 ("1.2M"), with as
// many decimals as the step between ticks needs.
std::string value_tick_label(double value, double step, double scale_of);

// One picture shown beside a film's curve.
struct FilmThumbnail {
    std::int64_t frame = 0;
    std::string label;
    credits::Picture picture;
};

// The plot of an answer from a film's pictures: the text each picture read
// showed over time, the credits found, and the thumbnails (PNG inside the
// SVG) so that a person checks the answer at a glance.
void write_film_credits_plot(const std::string& path, const std::string& shown, const std::string& title,
                             const credits::PictureCredits& found, double fps,
                             const std::vector<FilmThumbnail>& thumbnails);

}  // namespace cli

#endif
