#ifndef CONVKIT_TESTS_SUPPORT_TEST_SEED_H
#define CONVKIT_TESTS_SUPPORT_TEST_SEED_H

#include <string>

namespace testing_support {

// The seed of a randomized test: the number in CONVKIT_TEST_SEED when it is
// set, else a fixed default, so that every run draws the same cases and a
// failure can be replayed. A value that is not a number ends the program.
unsigned test_seed();

// The trace line that names `seed` and how to replay it.
std::string seed_trace(unsigned seed);

}  // namespace testing_support

#endif
