// The tool writes its reports' strings and times itself (it sees only the
// public header), the C interface its records' with platform/report_text:
// both forms must be the same to the byte, on odd bytes and odd times.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "cli.h"
#include "platform/report_text.h"
#include "platform/utf16.h"
#include "report_text.h"
#include "support/test_seed.h"

namespace {

TEST(ReportText, StringsAreTheLibrarysToTheByte) {
    using namespace std::string_literals;
    const std::string table[] = {
        "", "film.avi", "Tönе 'one' \"two\"", "tab\tline\nreturn\r\\", "\x01\x1f\x7f", "cut\0short"s,
        "\xff\xfe latin-1 \xe9", "\xc0\xaf overlong", "\xed\xa0\x80 surrogate", "\xf4\x90\x80\x80 past U+10FFFF",
        "\xe2\x82 cut short", "\xf0\x9f\x8e\xac emoji", "\xe6\x97\xa5\xe6\x9c\xac",
    };
    for (const std::string& text : table) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(cli::json_string(text), platform::json_string(text));
        EXPECT_EQ(cli::valid_utf8(text), platform::utf8_from_utf16(platform::utf16_from_utf8(text).c_str()));
    }
    const unsigned seed = testing_support::test_seed();
    SCOPED_TRACE(testing_support::seed_trace(seed));
    std::mt19937 random(seed);
    // Bytes drawn mostly from the ranges where UTF-8's rules bite.
    const unsigned char pool[] = {0x00, 0x22, 0x41, 0x5c, 0x0a, 0x80, 0x8f, 0xa0, 0xbf, 0xc2, 0xdf,
                                  0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
    for (int round = 0; round < 5000; ++round) {
        std::string text(random() % 12, '\0');
        for (char& c : text) c = static_cast<char>(pool[random() % sizeof pool]);
        ASSERT_EQ(cli::json_string(text), platform::json_string(text)) << testing::PrintToString(text);
    }
}

TEST(ReportText, TimesAreTheLibrarysToTheByte) {
    const double times[] = {0, 0.0004, 0.0005, 59.9995, 3599.9996, 86400.25, -1.5, -0.0004, 1e15, 1e300,
                            std::numeric_limits<double>::max(), std::nan(""), HUGE_VAL, -HUGE_VAL};
    for (const double seconds : times)
        for (const int decimals : {0, 3, 6, 9, 10}) {
            SCOPED_TRACE(std::to_string(seconds) + " at " + std::to_string(decimals));
            EXPECT_EQ(cli::format_time(seconds, decimals), platform::format_time(seconds, decimals));
        }
}

}  // namespace
