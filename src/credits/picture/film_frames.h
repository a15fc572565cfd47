// The pictures of a film, for the end-credits detector that reads them: a
// port, so that the detector runs on synthetic frames in the tests and on
// any file libavformat opens in the POSIX build.
//
// Implementations: libavformat/libavcodec loaded at run time (posix/), none
// in the Windows DLL (win32/: the DLL carries no such library), fakes in the
// tests.
#ifndef CONVKIT_CREDITS_PICTURE_FILM_FRAMES_H
#define CONVKIT_CREDITS_PICTURE_FILM_FRAMES_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace credits {

// One picture's luma, row after row, at reduced size (a few hundred pixels
// wide at most): 16 is black and 235 white, as video carries it.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> luma;
};

struct FilmFacts {
    double fps = 0;                // frames per second of the video stream
    double duration_seconds = 0;   // of the video stream
    std::int64_t frame_count = 0;  // duration × fps, rounded
    int width = 0;                 // of the coded picture
    int height = 0;
    std::string codec;             // the decoder's short name
};

class FilmFrames {
public:
    virtual ~FilmFrames() = default;
    virtual FilmFacts facts() const = 0;
    // Hands the pictures whose times lie in [from, to) seconds to `sink` in
    // display order, each with its frame number (its time × fps, rounded,
    // from 0), until the span ends or `sink` returns false. False when the
    // film cannot be read there (the pictures handed out stand).
    virtual bool read(double from_seconds, double to_seconds,
                      const std::function<bool(std::int64_t frame, const Picture&)>& sink) = 0;
    // Pictures decoded so far, by every read.
    virtual std::int64_t pictures_decoded() const = 0;
};

enum class FilmOpening {
    opened,
    unavailable,         // a build without the decoding libraries (the Windows DLL)
    libraries_missing,   // libavformat, libavcodec or libavutil cannot be loaded
    not_a_film,          // the file cannot be opened or read as a container
    no_video,            // no video stream it can decode
};

struct OpenedFilm {
    FilmOpening outcome = FilmOpening::not_a_film;
    std::unique_ptr<FilmFrames> frames;  // set when opened
    std::string detail;                  // what went wrong, for a message
};

// The default service: opens `file_name` (UTF-8) for its first video stream.
OpenedFilm open_film(const char* file_name);

}  // namespace credits

#endif
