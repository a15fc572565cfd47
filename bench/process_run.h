// Timing and memory of whole processes, for the benchmarks that compare a
// convkit command with a peer program.
#ifndef CONVKIT_BENCH_PROCESS_RUN_H
#define CONVKIT_BENCH_PROCESS_RUN_H

#include <functional>
#include <string>
#include <vector>

namespace bench {

struct ProcessRun {
    double seconds = 0;
    long peak_kib = 0;       // the child's peak resident size
    bool ok = false;         // ran and exited with status 0
    bool timed_out = false;  // killed after the time limit
};

// Runs a program without a shell, its output thrown away. A `limit_seconds`
// above 0 kills a run that takes longer (reported as timed_out).
ProcessRun run_program(const std::vector<std::string>& argv, double limit_seconds = 0);

// The run of median time among `repeats` runs; the first run that fails,
// when one does.
ProcessRun median_of(const std::vector<std::string>& argv, int repeats);

// The same for several programs, their runs taken in turn (A B A B…) so
// that a slow moment of the machine falls on all of them alike; empty
// when a run fails.
std::vector<ProcessRun> median_runs_in_turn(const std::vector<std::vector<std::string>>& programs, int repeats);

// Peak resident size, in KiB, of a forked child that runs `work` and exits
// with its result; -1 when the child fails. A child starts from its parent's
// high-water mark, so the parent must stay small until then.
long child_peak_kib(const std::function<int()>& work);

// This process's peak resident size in KiB (VmHWM: of its own image only,
// where a spawned child's rusage also counts its parent's before exec);
// -1 when it cannot be read.
long own_peak_kib();

// A new folder for a benchmark's files in the temporary folder that TMPDIR
// names (/tmp without it): the films of some benchmarks are gigabytes, and
// a machine's /tmp may be too small for them. Empty when it cannot be made.
std::string make_temp_folder(const std::string& prefix);

}  // namespace bench

#endif
