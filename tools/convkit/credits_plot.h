// The picture behind an end-credits answer: the block values of the log, the
// threshold, the blocks the backward scan looked at, and where it put the
// credits, as an SVG file.
#ifndef CONVKIT_TOOL_CREDITS_PLOT_H
#define CONVKIT_TOOL_CREDITS_PLOT_H

#include <string>

#include "credits/end_credits.h"

namespace cli {

// Writes the plot; throws OperationFailed when the file cannot be written.
// `title` is shown above the plot (the log's name); `fps`, when above 0,
// adds the credits time to its label.
// `shown`: the output's name as the user gave it, for the failure's message.
void write_credits_plot(const std::string& path, const std::string& shown, const std::string& title,
                        const credits::BlockTable& table, const credits::Detection& detection, double fps);

}  // namespace cli

#endif
