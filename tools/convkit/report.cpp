#include <cstdio>
#include <sstream>

#include "cli.h"
#include "platform/utf16.h"

namespace cli {

std::optional<std::string> Arguments::value(const std::string& name) const {
    auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> Arguments::values(const std::string& name) const {
    auto it = repeated.find(name);
    return it == repeated.end() ? std::vector<std::string>{} : it->second;
}

void Report::add(const std::string& key, const std::string& text) {
    fields_.push_back({key, {text}, Kind::text, false});
}

void Report::add(const std::string& key, std::int64_t number) {
    fields_.push_back({key, {std::to_string(number)}, Kind::number, false});
}

void Report::add(const std::string& key, double number, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, number);
    fields_.push_back({key, {text}, Kind::number, false});
}

void Report::add_flag(const std::string& key, bool flag) {
    fields_.push_back({key, {flag ? "yes" : "no"}, Kind::flag, false});
}

void Report::add_list(const std::string& key, const std::vector<std::string>& texts) {
    fields_.push_back({key, texts, Kind::text, true});
}

// Through UTF-16, where malformed bytes become U+FFFD, and back.
std::string valid_utf8(const std::string& text) {
    return platform::utf8_from_utf16(platform::utf16_from_utf8(text).c_str());
}

namespace {

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : valid_utf8(text)) {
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

}  // namespace

void Report::print(bool json) const {
    if (!json) {
        for (const auto& field : fields_) {
            if (!field.list) {
                std::printf("%s: %s\n", field.key.c_str(), field.texts[0].c_str());
                continue;
            }
            for (const auto& text : field.texts) std::printf("%s: %s\n", field.key.c_str(), text.c_str());
        }
        return;
    }
    std::ostringstream out;
    out << "{";
    const char* separator = "";
    for (const auto& field : fields_) {
        out << separator << json_string(field.key) << ": ";
        separator = ", ";
        auto value = [&](const std::string& t) {
            switch (field.kind) {
                case Kind::text: return json_string(t);
                case Kind::flag: return std::string(t == "yes" ? "true" : "false");
                case Kind::number: break;
            }
            return t;
        };
        if (!field.list) {
            out << value(field.texts[0]);
            continue;
        }
        out << "[";
        for (std::size_t i = 0; i < field.texts.size(); ++i) out << (i ? ", " : "") << value(field.texts[i]);
        out << "]";
    }
    out << "}\n";
    std::fputs(out.str().c_str(), stdout);
}

}  // namespace cli
