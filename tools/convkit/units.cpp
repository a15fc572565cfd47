/*
 * Turns command-line text into byte counts, seconds and bounded numbers, and puts times into a
 * report. The parsers that take fractions first refuse a decimal comma, then hand each numeric
 * piece to one strict decimal reader; whole numbers go through their own digit check and strtoll.
 * Bad input leaves a parser as a UsageError that quotes the text, so a returned value has passed
 * its checks. The functions keep no state between calls.
 */
#include "units.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "cli.h"
#include "message.h"

namespace cli {
namespace {

std::string lower(std::string text) {
    // tolower is undefined for negative values other than EOF, so a char that may be signed goes
    // through unsigned char first.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A non-negative decimal number with an optional fraction, taking the whole text.
bool parse_decimal(const std::string& text, double& value) {
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) return false;
    std::size_t digits = 0, dots = 0;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) ++digits;
        else if (c == '.') ++dots;
        else return false;
    }
    // ".5" and "5." pass; "." has no digit and "1.2.3" has two points, so both fail.
    if (digits == 0 || dots > 1) return false;
    // strtod alone would also take signs, exponents, hexadecimal and "inf"; the scan above has
    // ruled these out. A long enough run of digits can still overflow to infinity, hence the last
    // check.
    value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value);
}

}  // namespace

void refuse_decimal_comma(const std::string& text, const char* what) {
    const std::size_t comma = text.find(',');
    // Only a first comma with a digit on each side counts. ",5" and "2," return quietly here and
    // are left to the caller's own parsing to refuse. The two position tests must come before the
    // indexing.
    if (comma == std::string::npos || comma == 0 || comma + 1 >= text.size() ||
        !std::isdigit(static_cast<unsigned char>(text[comma - 1])) ||
        !std::isdigit(static_cast<unsigned char>(text[comma + 1])))
        return;
    std::string with_point = text;
    with_point[comma] = '.';
    throw UsageError{compose("not {}: '{}'; write the fraction with a point: '{}'", what, text, with_point)};
}

std::int64_t parse_size(const std::string& text) {
    refuse_decimal_comma(text, "a size");
    std::size_t unit_at = 0;
    // "4.7GB" splits into "4.7" and "GB"; "-5" leaves an empty number, which parse_decimal
    // refuses.
    while (unit_at < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[unit_at])) || text[unit_at] == '.'))
        ++unit_at;
    double number = 0;
    if (!parse_decimal(text.substr(0, unit_at), number))
        throw UsageError{compose("not a size: '{}' (for example 734003200, 700M or 4.7GB)", text)};
    const std::string unit = lower(text.substr(unit_at));
    struct Unit {
        const char* name;
        double factor;
    };
    static const Unit units[] = {
        {"", 1},                    {"b", 1},
        {"k", 1024.0},              {"kib", 1024.0},              {"kb", 1e3},
        {"m", 1048576.0},           {"mib", 1048576.0},           {"mb", 1e6},
        {"g", 1073741824.0},        {"gib", 1073741824.0},        {"gb", 1e9},
        {"t", 1099511627776.0},     {"tib", 1099511627776.0},     {"tb", 1e12},
    };
    for (const auto& u : units) {
        if (unit != u.name) continue;
        // Rounded because a product such as 4.7 * 1e9 need not be exact in a double, and the cast
        // would cut it downwards.
        const double bytes = std::round(number * u.factor);
        // 2^63 is exact as a double while the largest int64 is not, so the test is >=. It must
        // precede the cast, which is undefined out of range, and it also catches an infinite
        // product.
        if (bytes >= 9223372036854775808.0) throw UsageError{compose("size too large: '{}'", text)};  // 2^63
        return static_cast<std::int64_t>(bytes);
    }
    throw UsageError{
        compose("unknown size unit in '{}' (B for bytes; K, M, G, T or KiB, MiB, GiB, TiB for powers of 1024; kB, MB, "
                "GB, TB for powers of 1000)",
                text)};
}

double parse_time(const std::string& text) {
    refuse_decimal_comma(text, "a time");
    double parts[3] = {0, 0, 0};
    int count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        const std::string part = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        const bool last = colon == std::string::npos;
        double value = 0;
        // Only the last field may carry a fraction; the fields after the first stay below 60.
        if (count == 3 || !parse_decimal(part, value) || (!last && part.find('.') != std::string::npos) ||
            (count > 0 && value >= 60))
            throw UsageError{compose("not a time: '{}' (seconds, m:ss or h:mm:ss, with a fraction)", text)};
        parts[count++] = value;
        if (last) break;
        start = colon + 1;
    }
    double seconds = 0;
    // "1:23:45.5" goes 1, then 1 * 60 + 23 = 83, then 83 * 60 + 45.5 = 5025.5.
    for (int i = 0; i < count; ++i) seconds = seconds * 60 + parts[i];
    return seconds;
}

std::int64_t parse_integer(const std::string& text, std::int64_t min, std::int64_t max, const char* what) {
    const std::size_t digits_from = min < 0 && !text.empty() && text[0] == '-' ? 1 : 0;
    // False for empty text and for a lone "-".
    bool digits = text.size() > digits_from;
    for (std::size_t i = digits_from; i < text.size(); ++i)
        digits = digits && std::isdigit(static_cast<unsigned char>(text[i]));
    char* end = nullptr;
    // strtoll sets errno only on failure, so an old ERANGE would refuse a good value. On overflow
    // it returns the nearest limit, which could pass the range test by itself.
    errno = 0;
    const long long value = digits ? std::strtoll(text.c_str(), &end, 10) : 0;
    if (!digits || errno == ERANGE || value < min || value > max)
        throw UsageError{compose("not a valid {}: '{}' (a whole number from {} to {})", what, text, min, max)};
    return value;
}

double parse_number(const std::string& text, double min, double max, const char* what) {
    refuse_decimal_comma(text, what);
    double value = 0;
    if (!parse_decimal(text, value) || value < min || value > max) {
        char range[96];
        std::snprintf(range, sizeof range, "from %g to %g", min, max);
        throw UsageError{compose("not {}: '{}' (a number {}, with a point for a fraction)", what, text, range)};
    }
    return value;
}

void add_time(Report& report, const std::string& name, std::optional<double> seconds) {
    // Both keys are written in either case, so a reader finds the same names whether or not there
    // is a time.
    if (!seconds || !std::isfinite(*seconds)) {
        report.add_null(name + "_seconds");
        report.add_null(name + "_time");
        return;
    }
    report.add(name + "_seconds", *seconds, 3);
    report.add(name + "_time", format_time(*seconds, 3));
}

}  // namespace cli
