// Times and durations in 100 ns units: DirectShow's REFERENCE_TIME, the
// unit of an OGM stream header's time unit, and every time the muxer,
// its text readers and the info readers keep.
#ifndef CONVKIT_FORMATS_REFERENCE_TIME_H
#define CONVKIT_FORMATS_REFERENCE_TIME_H

#include <chrono>
#include <cstdint>
#include <ratio>

namespace formats {

using ReferenceTime = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;

constexpr std::int64_t kUnitsPerSecond = ReferenceTime(std::chrono::seconds(1)).count();
constexpr std::int64_t kUnitsPerMs = ReferenceTime(std::chrono::milliseconds(1)).count();

// `units` in seconds.
constexpr double to_seconds(std::int64_t units) {
    return static_cast<double>(units) / static_cast<double>(kUnitsPerSecond);
}

}  // namespace formats

#endif
