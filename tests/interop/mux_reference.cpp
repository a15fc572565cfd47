// Makes the muxes of a case list with this build's combine_avi_ogg, for a
// comparison with another build of it (the DLL under Wine, tests/win32):
//   mux_reference DIR LIST...
// runs every case of each DIR/LIST (see support/mux_case_runs.h) with '@'
// read as "posix" and leaves the results in DIR/LIST.posix.results.
#include <iostream>
#include <string>

#include "convkit/convkit.h"
#include "support/mux_case_runs.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: mux_reference DIR LIST...\n";
        return 2;
    }
    const std::string dir = argv[1];
    const auto in_dir = [&dir](const std::string& name) { return dir + "/" + name; };
    const auto combine = [](std::string avi, std::string ogg, std::string out, long split_ms) {
        return combine_avi_ogg(&avi[0], &ogg[0], &out[0], split_ms);
    };
    for (int k = 2; k < argc; ++k) {
        const auto cases = testing_support::read_mux_cases(in_dir(argv[k]));
        if (cases.empty()) {
            std::cerr << "mux_reference: no cases in " << in_dir(argv[k]) << "\n";
            return 1;
        }
        const auto outcomes = testing_support::run_mux_cases(cases, "posix", in_dir, combine, 1);
        if (!testing_support::write_mux_results(in_dir(argv[k]) + ".posix.results", cases, outcomes)) return 1;
    }
    return 0;
}
