// The film reader over libavformat and libavcodec, reached through a module
// loader: the default one for open_film, any other for the tests.
#ifndef CONVKIT_CREDITS_PICTURE_POSIX_LIBAV_FILM_FRAMES_H
#define CONVKIT_CREDITS_PICTURE_POSIX_LIBAV_FILM_FRAMES_H

#include "credits/picture/film_frames.h"
#include "platform/module_loader.h"

namespace credits {

// Loads libavformat, libavcodec and libavutil of the headers' major versions
// through `loader` (FFmpeg's module names, "avformat-59.dll") and opens the
// film; libraries_missing, with every module released again, when a module
// or a function is missing. The modules are released when the frames go.
OpenedFilm open_film(platform::ModuleLoader& loader, const char* file_name);

}  // namespace credits

#endif
