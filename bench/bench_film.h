// The muxer benchmarks' film: a minute of 1280x720 pictures as XVID at the
// finest quantiser (~100 MB) and its 48 kHz stereo Vorbis track by oggenc.
#ifndef CONVKIT_BENCH_BENCH_FILM_H
#define CONVKIT_BENCH_BENCH_FILM_H

#include <string>

namespace bench {

// Writes the film to `avi` and `ogg` (`wav`: a scratch file); false when a
// tool failed.
bool make_bench_film(const std::string& avi, const std::string& wav, const std::string& ogg);

}  // namespace bench

#endif
