/*
 * Reads the random tests' seed from the environment and words the trace line that lets a failing
 * run be repeated with it.
 */
#include "support/test_seed.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace testing_support {
namespace {
constexpr const char kVariable[] = "CONVKIT_TEST_SEED";
constexpr unsigned kDefaultSeed = 1;
}  // namespace

unsigned test_seed() {
    const char* text = std::getenv(kVariable);
    if (text == nullptr || *text == '\0') return kDefaultSeed;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    // strtoul would wrap a leading minus, and a 64-bit long exceeds 32 bits, so 4294967296 is
    // refused here, not truncated.
    if (*end != '\0' || errno != 0 || *text == '-' || value > 0xFFFFFFFFul) {
        std::fprintf(stderr, "%s must be a number from 0 to 4294967295, not '%s'\n", kVariable, text);
        std::exit(2);
    }
    return static_cast<unsigned>(value);
}

std::string seed_trace(unsigned seed) {
    return "seed " + std::to_string(seed) + " (" + kVariable + "=" + std::to_string(seed) + " replays it)";
}

}  // namespace testing_support
