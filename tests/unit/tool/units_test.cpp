/*
 * Checks how the tool turns text typed by users into byte counts, seconds and bounded numbers, and
 * how it writes seconds back as clock time. Most tests walk a table of inputs and stream the input
 * into the assertion, so a failure names the row that broke. Refusal is part of the contract:
 * malformed or out-of-range text has to throw cli::UsageError, and for some mistakes the wording
 * of its message is checked too. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "cli.h"
#include "units.h"

// Fractions are scaled first and then rounded to a whole byte: 4.7G is 4.7 * 2^30 = 5046586572.8,
// which must come out as 5046586573.
TEST(ToolUnits, SizesAsUsersWriteThem) {
    struct Case {
        const char* text;
        std::int64_t bytes;
    } cases[] = {
        {"0", 0},
        {"734003200", 734003200},
        {"700MiB", 734003200},
        {"700mib", 734003200},
        {"4.7GB", 4700000000},
        {"4.7gb", 4700000000},
        // A bare letter is binary, as split, ogmsplit and mkvmerge read it.
        {"700M", 734003200},
        {"700m", 734003200},
        {"4.7G", 5046586573},
        {"512k", 524288},
        {"512K", 524288},
        {"2T", 2199023255552},
        {"512kB", 512000},
        {"512KB", 512000},
        {"1.5KiB", 1536},
        {"2GiB", 2147483648},
        {"12B", 12},
        // Up to 2^63 (exclusive), as doubles hold them exactly.
        {"9210000000000000000", 9210000000000000000},
        {"8TiB", 8796093022208},
    };
    for (const auto& c : cases) EXPECT_EQ(cli::parse_size(c.text), c.bytes) << c.text;
}

// The last two inputs are both exactly 2^63, one past the largest std::int64_t: 8388608TiB is 2^23
// * 2^40. The limit therefore has to hold after the unit is applied, not just for the digits.
TEST(ToolUnits, MalformedSizesAreUsageErrors) {
    for (const char* text : {"", "-5", "MiB", "1.2.3", "5 MiB", "7XB", "1e3", "99999999999TB", "9223372036854775808", "8388608TiB"})
        EXPECT_THROW(cli::parse_size(text), cli::UsageError) << text;
}

// The message names every suffix there is, or the point a comma stands for.
TEST(ToolUnits, SizeMessagesSayWhatIsAccepted) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"7XB", "unknown size unit in '7XB' (B for bytes; K, M, G, T or KiB, MiB, GiB, TiB for powers of 1024; "
                "kB, MB, GB, TB for powers of 1000)"},
        {"2,5", "not a size: '2,5'; write the fraction with a point: '2.5'"},
        {"4,7GB", "not a size: '4,7GB'; write the fraction with a point: '4.7GB'"},
    };
    for (const auto& c : cases) {
        // Caught by hand because EXPECT_THROW alone would not let the message be compared.
        try {
            cli::parse_size(c.text);
            ADD_FAILURE() << c.text << " was taken";
        } catch (const cli::UsageError& error) {
            EXPECT_EQ(error.message, c.message);
        }
    }
}

TEST(ToolUnits, CommaFractionsAskForAPoint) {
    for (const char* text : {"2,5", "1:23,5", "0:00:04,04"}) {
        try {
            cli::parse_time(text);
            ADD_FAILURE() << text << " was taken";
        } catch (const cli::UsageError& error) {
            EXPECT_NE(error.message.find("write the fraction with a point"), std::string::npos) << error.message;
        }
    }
}

TEST(ToolUnits, TimesAsSecondsMinutesOrHours) {
    struct Case {
        const char* text;
        double seconds;
    } cases[] = {
        {"0", 0}, {"83.5", 83.5}, {"1:23.5", 83.5}, {"1:23:45.5", 5025.5}, {"0:00:00.35", 0.35}, {"90", 90},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(cli::parse_time(c.text), c.seconds) << c.text;
    // Once a colon is present, a later field must stay below 60, so 1:60 fails although a bare 90
    // passes above. Only the last field may carry a fraction, which rules out 1.5:00.
    for (const char* text : {"", ":", "1:", "1:60", "1.5:00", "1:2:3:4", "-1", "a"})
        EXPECT_THROW(cli::parse_time(text), cli::UsageError) << text;
}

TEST(ToolUnits, IntegersWithinBounds) {
    EXPECT_EQ(cli::parse_integer("-12", -100, 100, "number"), -12);
    // 101 is just past the upper bound, while the twenty nines do not even fit in 64 bits.
    for (const char* text : {"", "1x", "101", "99999999999999999999"})
        EXPECT_THROW(cli::parse_integer(text, -100, 100, "number"), cli::UsageError) << text;
}

// One rule for every number: decimal digits, a point for a fraction; no
// sign where none is taken, no spaces, exponents or hexadecimal.
TEST(ToolUnits, OneRuleForEveryNumber) {
    EXPECT_EQ(cli::parse_integer("448", 0, 1000, "bit rate"), 448);
    EXPECT_DOUBLE_EQ(cli::parse_number("23.976", 0, 1000, "a frame rate"), 23.976);
    EXPECT_DOUBLE_EQ(cli::parse_number(".5", 0, 1000, "a frame rate"), 0.5);
    for (const char* text : {"0x1c0", "+448", " 448", "448 ", "4.48e2", "-448", "0x", "1,5"})
        EXPECT_THROW(cli::parse_integer(text, 0, 1000, "bit rate"), cli::UsageError) << text;
    // 1e-300 lies inside 0 to 1000, so it must be refused for its form; 1001 is well formed and
    // fails only on the range.
    for (const char* text : {"0x19", "2.5e1", " 25", "+25", "1e-300", "inf", "nan", "-1", "1001"})
        EXPECT_THROW(cli::parse_number(text, 0, 1000, "a frame rate"), cli::UsageError) << text;
    // Times and sizes follow it too.
    for (const char* text : {"0x10", "+5", " 5", "1e3"}) {
        EXPECT_THROW(cli::parse_time(text), cli::UsageError) << text;
        EXPECT_THROW(cli::parse_size(text), cli::UsageError) << text;
    }
}

TEST(ToolUnits, FormattedTimes) {
    EXPECT_EQ(cli::format_time(0, 2), "0:00:00.00");
    EXPECT_EQ(cli::format_time(5025.5, 2), "1:23:45.50");
    // Rounding comes before the split into fields, so 59.999 becomes 60.00 and carries into the
    // minutes instead of printing 60 seconds.
    EXPECT_EQ(cli::format_time(59.999, 2), "0:01:00.00");
    EXPECT_EQ(cli::format_time(3600 * 30 + 1, 0), "30:00:01");
    EXPECT_EQ(cli::format_time(-5025.5, 2), "-1:23:45.50");
    // A value that rounds to zero loses its minus sign.
    EXPECT_EQ(cli::format_time(-0.001, 2), "0:00:00.00");
    EXPECT_EQ(cli::format_time(1.5e-7, 6), "0:00:00.000000");
    // Past a 64-bit count of hundredths (a frame rate of 1e-12 gives such times).
    EXPECT_EQ(cli::format_time(3600e14, 2), "100000000000000:00:00.00");
    // 1e300 / 3600 is about 2.8e296 hours, which takes 297 digits; the other 6 characters are
    // ":00:00".
    EXPECT_EQ(cli::format_time(1e300, 0).size(), 297u + 6u);
}
