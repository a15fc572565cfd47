// The muxer benchmarks' films: a minute of 1280x720 pictures as XVID at the
// finest quantiser (~100 MB) and its 48 kHz stereo Vorbis track by oggenc;
// and long films whose frames cost nothing to make, for memory.
#ifndef CONVKIT_BENCH_BENCH_FILM_H
#define CONVKIT_BENCH_BENCH_FILM_H

#include <string>

namespace bench {

// Writes the film to `avi` and `ogg` (`wav`: a scratch file); false when a
// tool failed.
bool make_bench_film(const std::string& avi, const std::string& wav, const std::string& ogg);

// Writes a sparse AVI of `minutes` minutes at 25 frames per second (2000
// bytes a frame, left as holes of the file, a key frame every 10 s) to
// `avi` and an 8 kHz Vorbis tone of `audio_minutes` to `ogg` (`wav`: a
// scratch file); false when a tool failed.
bool make_long_film(int minutes, int audio_minutes, const std::string& avi, const std::string& wav,
                    const std::string& ogg);

}  // namespace bench

#endif
