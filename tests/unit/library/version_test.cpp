/*
 * Checks that the version call returns the same pointer each time, to exactly the text of the
 * version macro.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "convkit/convkit.h"
#include "library/version_text.h"

TEST(Version, IsTheSameConstantTextEveryCall) {
    char* first = get_version();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, CONVKIT_VERSION_TEXT);
    EXPECT_EQ(std::strlen(first), sizeof CONVKIT_VERSION_TEXT - 1);
    EXPECT_EQ(get_version(), first);
}
