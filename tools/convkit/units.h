// Sizes and times as a user types them, and times as the tool prints them.
#ifndef CONVKIT_TOOL_UNITS_H
#define CONVKIT_TOOL_UNITS_H

#include <cstdint>
#include <optional>
#include <string>

#include "report_text.h"

namespace cli {

// "734003200", "700M", "700MiB", "4.7GB": a byte count. As split, ogmsplit
// and mkvmerge read them, a bare K, M, G or T and KiB, MiB, GiB, TiB are
// powers of 1024; kB, MB, GB, TB are powers of 1000; B is bytes. Case does
// not matter. Throws UsageError on anything else, on negatives and past 2^63.
std::int64_t parse_size(const std::string& text);

// Throws UsageError, saying to write a point, when `text` holds a decimal
// comma ("2,5"): numbers here take a point whatever the locale.
void refuse_decimal_comma(const std::string& text, const char* what);

// "83.5", "1:23.5", "1:23:45.5": seconds. Throws UsageError otherwise.
double parse_time(const std::string& text);

// Every number on the command line is read by these two, to the same
// rules: decimal digits, a fraction after a point where one is taken
// ("23.976", ".5"), a minus only where the range has negatives; no plus,
// spaces, exponent ("2.5e1") or hexadecimal ("0x19").

// A whole number within [min, max]; throws UsageError otherwise.
std::int64_t parse_integer(const std::string& text, std::int64_t min, std::int64_t max,
                           const char* what);

// A number with an optional fraction within [min, max]; throws UsageError otherwise.
double parse_number(const std::string& text, double min, double max, const char* what);

// "1:23:45.50": hours, minutes, seconds with `decimals` places (report_text.h's format_time).

class Report;

// A time as every command reports one: `NAME_seconds`, a number with
// millisecond places, and `NAME_time`, "h:mm:ss.mmm"; both null when the
// time does not apply.
void add_time(Report& report, const std::string& name, std::optional<double> seconds);

}  // namespace cli

#endif
