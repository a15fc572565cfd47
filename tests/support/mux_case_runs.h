// The muxes of a case list, made by one build of combine_avi_ogg so that
// another build's can be compared with them (tests/win32/mux-matches-posix):
// the list is a file of lines
//   name  avi  ogg  out  split_ms
// separated by tabs, names relative to the list's folder, '@' in `out`
// standing for the build's label ("posix", "dll"). Each mux's result goes to
// a results file as a line "NAME RESULT SECONDS" (the call's wall time).
#ifndef CONVKIT_TESTS_SUPPORT_MUX_CASE_RUNS_H
#define CONVKIT_TESTS_SUPPORT_MUX_CASE_RUNS_H

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct MuxCaseLine {
    std::string name, avi, ogg, out;
    long split_ms = 0;
};

// The cases of `list`; empty when it cannot be read.
std::vector<MuxCaseLine> read_mux_cases(const std::string& list);

struct MuxOutcome {
    int result = 0;
    double seconds = 0;
};

// Runs every case through `combine` (the three names as `file_name` makes
// them from the list's, with '@' already put for the label), `threads` at a
// time (1: one after the other, in the list's order). The outcomes, in the
// list's order.
using CombineCall = std::function<int(std::string avi, std::string ogg, std::string out, long split_ms)>;
std::vector<MuxOutcome> run_mux_cases(const std::vector<MuxCaseLine>& cases, const std::string& label,
                                      const std::function<std::string(const std::string&)>& file_name,
                                      const CombineCall& combine, int threads);

// "NAME RESULT SECONDS" lines into `results`; false when it cannot be
// written.
bool write_mux_results(const std::string& results, const std::vector<MuxCaseLine>& cases,
                       const std::vector<MuxOutcome>& outcomes);

}  // namespace testing_support

#endif
