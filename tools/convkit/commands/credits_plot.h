// The picture behind an end-credits answer: the block values of the log, the
// threshold, the blocks the backward scan looked at, and where it put the
// credits, as an SVG file.
#ifndef CONVKIT_TOOL_CREDITS_PLOT_H
#define CONVKIT_TOOL_CREDITS_PLOT_H

#include <cstdint>
#include <string>
#include <vector>

#include "credits/end_credits.h"
#include "credits/picture_credits.h"

namespace cli {

// Writes the plot; throws OperationFailed when the file cannot be written.
// `title` is shown above the plot (the log's name); `fps`, when above 0,
// adds the credits time to its label.
// `shown`: the output's name as the user gave it, for the failure's message.
void write_credits_plot(const std::string& path, const std::string& shown, const std::string& title,
                        const credits::BlockTable& table, const credits::Detection& detection, double fps);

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

// A grey picture as a PNG file's bytes (zlib stored blocks: thumbnails are
// small, and any reader takes them).
std::string grey_png(const credits::Picture& picture);

}  // namespace cli

#endif
