// A build that carries no film decoder: the DLL (its hosts read films
// themselves) and a POSIX build made without libavformat's headers. The
// build names why (CONVKIT_NO_FILM_READER_REASON).
#include "credits/picture/film_frames.h"

namespace credits {

OpenedFilm open_film(const char*) {
    OpenedFilm opened;
    opened.outcome = FilmOpening::unavailable;
    opened.detail = CONVKIT_NO_FILM_READER_REASON;
    return opened;
}

}  // namespace credits
