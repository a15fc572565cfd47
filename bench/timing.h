// Timing inside a benchmark's process: every figure is the median of its
// runs, taken in turn with its peer's, so that neither a slow moment of
// the machine nor a lucky one decides a goal.
#ifndef CONVKIT_BENCH_TIMING_H
#define CONVKIT_BENCH_TIMING_H

#include <functional>
#include <vector>

namespace bench {

// One piece of timed work: `clear` runs off the clock before each run (the
// outputs of the run before: replacing a file costs more on some file
// systems than writing a new one), `run` is timed and says whether it
// worked.
struct TimedWork {
    std::function<void()> clear;
    std::function<bool()> run;
};

// The middle value (the mean of the two middle ones for an even count).
double median(std::vector<double> values);

// The median seconds of `repeats` runs of each piece of work, A B A B…;
// empty when a run fails.
std::vector<double> median_seconds_in_turn(const std::vector<TimedWork>& works, int repeats);

// The median seconds of `repeats` runs of one piece of work.
double median_seconds(const std::function<void()>& run, int repeats);

}  // namespace bench

#endif
