// The end-credits detection done the plain way: every read through the C
// library's fscanf with the frame-line format, every step written out in
// full. The tests and the benchmark compare convkit's detector with it on
// well-formed logs; it has no guard for any other kind.
#ifndef CONVKIT_TESTS_SUPPORT_CREDITS_REFERENCE_H
#define CONVKIT_TESTS_SUPPORT_CREDITS_REFERENCE_H

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// The format of a frame line's seven label/number pairs.
constexpr const char kFrameLineFormat[] = "%s%d: %s%d, %s%d, %s%d, %s%d, %s%d, %s%d";

struct ReferenceCredits {
    bool opened = false;
    std::int32_t last_frame = 0;
    std::int32_t credits_start = 0;
    std::vector<std::int32_t> blocks;
};

ReferenceCredits reference_end_credits(const std::string& log_name, int run_selector);

}  // namespace testing_support

#endif
