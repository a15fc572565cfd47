// A build without libavformat's headers reads no film.
#include "credits/film_frames.h"

namespace credits {

OpenedFilm open_film(const char*) {
    OpenedFilm opened;
    opened.outcome = FilmOpening::unavailable;
    opened.detail = "this build of convkit was made without libavformat";
    return opened;
}

}  // namespace credits
