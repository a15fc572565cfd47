// The Ogg cuts that the interop tests make, as a list: each an input, a cut
// point and the result the cut must give, so that another build of the
// cutter (the DLL under Wine) can be run on exactly the same cuts.
#ifndef CONVKIT_TESTS_SUPPORT_OGG_CUT_CASES_H
#define CONVKIT_TESTS_SUPPORT_OGG_CUT_CASES_H

#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"

namespace testing_support {

struct OggCutCase {
    std::string name;  // letters, digits and '-' only: a file name stem
    Bytes input;
    std::int64_t cut;
    int result;  // what cut_ogg_file answers
};

// Per sample stream (five rates, channel counts and qualities): points
// inside and at the ends of pages and packets, inside the final packet,
// next to empty packets, in a chained file, in a stream whose positions
// start late (and one before its first sample, which fails).
std::vector<OggCutCase> interop_cut_cases();

// Whether the second half of case `c` starts with a trimmed page, as the
// input of trimmed_start_cases.
bool makes_trimmed_start(const OggCutCase& c);

// Cuts of such a second half: at the end of its first audio page, just
// past it, and in its middle.
std::vector<OggCutCase> trimmed_start_cases(const std::string& name, const Bytes& second_half);

}  // namespace testing_support

#endif
