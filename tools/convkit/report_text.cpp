#include "report_text.h"

#include "cli.h"

#include <cmath>
#include <cstdio>

namespace cli {
namespace {

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// As a round trip through UTF-16 makes it, the form the library's records
// take: up to the first NUL, each malformed byte (overlong forms,
// surrogates and values past U+10FFFF among them) U+FFFD.
std::string valid_utf8(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size() && text[i] != '\0') {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                   : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (int k = 1; k < length; ++k) {
            const auto next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
            if ((next & 0xC0) != 0x80) {
                length = 0;
                break;
            }
            c = c << 6 | (next & 0x3F);
        }
        if (length == 0 || (length == 3 && (c < 0x800 || (c >= 0xD800 && c < 0xE000))) ||
            (length == 4 && (c < 0x10000 || c > 0x10FFFF))) {
            append_utf8(out, 0xFFFD);
            ++i;
            continue;
        }
        append_utf8(out, c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : valid_utf8(text)) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string format_time(double seconds, int decimals) {
    if (!std::isfinite(seconds)) return std::isnan(seconds) ? "nan" : seconds > 0 ? "inf" : "-inf";
    // Counted in doubles, not in a 64-bit count of 10^-decimals units: a tiny
    // frame rate makes times past any such count, and every field below stays
    // a whole number that a double holds exactly.
    const double scale = std::pow(10.0, decimals);
    const double units = std::round(std::fabs(seconds) * scale);
    const double whole = std::floor(units / scale);
    const double fraction = units - whole * scale;
    char text[400];  // the hours of the largest double have 305 digits
    const int n = std::snprintf(text, sizeof text, "%s%.0f:%02.0f:%02.0f", seconds < 0 && units > 0 ? "-" : "",
                                std::floor(whole / 3600), std::fmod(std::floor(whole / 60), 60), std::fmod(whole, 60));
    if (decimals > 0 && decimals < 10) std::snprintf(text + n, sizeof text - n, ".%0*.0f", decimals, fraction);
    return text;
}

}  // namespace cli
