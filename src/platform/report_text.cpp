#include "platform/report_text.h"

#include <cmath>
#include <cstdio>

#include "platform/utf16.h"

namespace platform {

std::string json_string(const std::string& text) {
    std::string out = "\"";
    // Through UTF-16, where malformed bytes become U+FFFD, and back.
    for (const unsigned char c : utf8_from_utf16(utf16_from_utf8(text).c_str())) {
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

}  // namespace platform
