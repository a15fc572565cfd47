#include "api/json_text.h"

#include <cmath>
#include <cstdio>

#include "platform/utf16.h"

namespace api {
namespace {

std::string quoted(const std::string& raw) {
    // Bytes that are no UTF-8 become U+FFFD, as the tool writes them.
    const std::string text = platform::utf8_from_utf16(platform::utf16_from_utf8(raw).c_str());
    std::string out = "\"";
    for (const unsigned char c : text) {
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

// Counted in doubles: every field stays a whole number a double holds exactly.
std::string clock_time(double seconds) {
    const double scale = 1000;
    const double units = std::round(std::fabs(seconds) * scale);
    const double whole = std::floor(units / scale);
    const double fraction = units - whole * scale;
    char text[400];
    const int n = std::snprintf(text, sizeof text, "%s%.0f:%02.0f:%02.0f", seconds < 0 && units > 0 ? "-" : "",
                                std::floor(whole / 3600), std::fmod(std::floor(whole / 60), 60), std::fmod(whole, 60));
    std::snprintf(text + n, sizeof text - n, ".%03.0f", fraction);
    return text;
}

}  // namespace

void JsonObject::key(const std::string& name) {
    if (!fields_.empty()) fields_ += ", ";
    fields_ += quoted(name) + ": ";
}

void JsonObject::text(const std::string& name, const std::string& value) {
    key(name);
    fields_ += quoted(value);
}

void JsonObject::text(const std::string& name, const std::optional<std::string>& value) {
    key(name);
    fields_ += value ? quoted(*value) : "null";
}

void JsonObject::integer(const std::string& name, std::optional<std::int64_t> value) {
    key(name);
    fields_ += value ? std::to_string(*value) : "null";
}

void JsonObject::number(const std::string& name, std::optional<double> value, int decimals) {
    key(name);
    // JSON has no NaN or infinity.
    if (!value || !std::isfinite(*value)) {
        fields_ += "null";
        return;
    }
    char text[400];  // the largest double has 309 digits
    std::snprintf(text, sizeof text, "%.*f", decimals, *value);
    fields_ += text;
}

void JsonObject::time(const std::string& name, std::optional<double> seconds) {
    if (seconds && !std::isfinite(*seconds)) seconds.reset();
    number(name + "_seconds", seconds, 3);
    text(name + "_time", seconds ? std::optional<std::string>(clock_time(*seconds)) : std::nullopt);
}

void JsonObject::texts(const std::string& name, const std::vector<std::string>& values) {
    key(name);
    fields_ += "[";
    for (std::size_t i = 0; i < values.size(); ++i) fields_ += (i ? ", " : "") + quoted(values[i]);
    fields_ += "]";
}

void JsonObject::raw(const std::string& name, const std::string& json) {
    key(name);
    fields_ += json;
}

}  // namespace api
