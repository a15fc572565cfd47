// JSON text as the tool writes it (schema 1.0): fields in the order given,
// ", " and ": " between them, numbers with the tool's decimals, null for a
// figure that is absent. A record built here equals the tool's byte for byte.
#ifndef CONVKIT_API_JSON_TEXT_H
#define CONVKIT_API_JSON_TEXT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace api {

class JsonObject {
public:
    void text(const std::string& key, const std::string& value);
    void text(const std::string& key, const std::optional<std::string>& value);
    void integer(const std::string& key, std::optional<std::int64_t> value);
    void flag(const std::string& key, bool value);
    void number(const std::string& key, std::optional<double> value, int decimals);
    // KEY_seconds and KEY_time ("H:MM:SS.mmm").
    void time(const std::string& key, std::optional<double> seconds);
    void texts(const std::string& key, const std::vector<std::string>& values);
    // A value already written as JSON.
    void raw(const std::string& key, const std::string& json);

    std::string str() const { return "{" + fields_ + "}"; }

private:
    void key(const std::string& name);
    std::string fields_;
};

}  // namespace api

#endif
