#include <gtest/gtest.h>

#include <cstring>

#include "convkit/convkit.h"

TEST(Version, IsTheSameConstantTextEveryCall) {
    char* first = get_version();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "0.15");
    EXPECT_EQ(std::strlen(first), 4u);
    EXPECT_EQ(get_version(), first);
}
