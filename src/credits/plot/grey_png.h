// Pictures inside the SVG plots: a grey picture as a PNG file's bytes and
// those bytes as the base64 text of a data URI.
#ifndef CONVKIT_CREDITS_PLOT_GREY_PNG_H
#define CONVKIT_CREDITS_PLOT_GREY_PNG_H

#include <string>

#include "credits/picture/film_frames.h"

namespace credits {

// A grey picture as a PNG file's bytes (zlib stored blocks: thumbnails are
// small, and any reader takes them).
std::string grey_png(const Picture& picture);

// `bytes` in base64, padded.
std::string base64(const std::string& bytes);

}  // namespace credits

#endif
