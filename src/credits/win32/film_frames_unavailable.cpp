// The DLL carries no decoder: its hosts read films themselves.
#include "credits/film_frames.h"

namespace credits {

OpenedFilm open_film(const char*) {
    OpenedFilm opened;
    opened.outcome = FilmOpening::unavailable;
    opened.detail = "the Windows build reads no film";
    return opened;
}

}  // namespace credits
