/*
 * Builds a JSON object by appending to one string, fields_. Each writer puts the separator and
 * quoted name through key(), directly or by way of another writer, then its value, so fields
 * follow the order of the calls. The braces are added only when str() is called.
 */
#include "api/json_text.h"

#include <cmath>
#include <cstdio>

#include "platform/report_text.h"

namespace api {

void JsonObject::key(const std::string& name) {
    // Empty text marks the first field, which takes no comma.
    if (!fields_.empty()) fields_ += ", ";
    fields_ += platform::json_string(name) + ": ";
}

void JsonObject::text(const std::string& name, const std::string& value) {
    key(name);
    fields_ += platform::json_string(value);
}

void JsonObject::text(const std::string& name, const std::optional<std::string>& value) {
    key(name);
    fields_ += value ? platform::json_string(*value) : "null";
}

void JsonObject::integer(const std::string& name, std::optional<std::int64_t> value) {
    key(name);
    fields_ += value ? std::to_string(*value) : "null";
}

void JsonObject::flag(const std::string& name, bool value) {
    key(name);
    fields_ += value ? "true" : "false";
}

void JsonObject::number(const std::string& name, std::optional<double> value, int decimals) {
    key(name);
    // JSON has no NaN or infinity.
    if (!value || !std::isfinite(*value)) {
        fields_ += "null";
        return;
    }
    // With sign, point and closing zero this leaves room for 88 decimals.
    char text[400];  // the largest double has 309 digits
    std::snprintf(text, sizeof text, "%.*f", decimals, *value);
    fields_ += text;
}

void JsonObject::time(const std::string& name, std::optional<double> seconds) {
    // Reset here so that both fields become null together and format_time gets finite values only.
    if (seconds && !std::isfinite(*seconds)) seconds.reset();
    number(name + "_seconds", seconds, 3);
    text(name + "_time", seconds ? std::optional<std::string>(platform::format_time(*seconds, 3)) : std::nullopt);
}

void JsonObject::texts(const std::string& name, const std::vector<std::string>& values) {
    key(name);
    fields_ += "[";
    for (std::size_t i = 0; i < values.size(); ++i) fields_ += (i ? ", " : "") + platform::json_string(values[i]);
    fields_ += "]";
}

void JsonObject::raw(const std::string& name, const std::string& json) {
    key(name);
    fields_ += json;
}

}  // namespace api
