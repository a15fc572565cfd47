#include <cmath>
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

void Report::add(const std::string& key, const std::string& text) {
    fields_.push_back({key, {text}, Kind::text, false, {}});
}

void Report::add(const std::string& key, std::int64_t number) {
    fields_.push_back({key, {std::to_string(number)}, Kind::number, false, {}});
}

void Report::add(const std::string& key, double number, int decimals) {
    // JSON has no NaN or infinity.
    if (!std::isfinite(number)) return add_null(key);
    char text[400];  // the largest double has 309 digits
    std::snprintf(text, sizeof text, "%.*f", decimals, number);
    fields_.push_back({key, {text}, Kind::number, false, {}});
}

void Report::add_flag(const std::string& key, bool flag) {
    fields_.push_back({key, {flag ? "yes" : "no"}, Kind::flag, false, {}});
}

void Report::add_null(const std::string& key) { fields_.push_back({key, {"N/A"}, Kind::null, false, {}}); }

void Report::add_list(const std::string& key, const std::vector<std::string>& texts) {
    fields_.push_back({key, texts, Kind::text, true, {}});
}

void Report::add_objects(const std::string& key, const std::vector<Report>& objects) {
    fields_.push_back({key, {}, Kind::objects, true, objects});
}

void Report::add_object(const std::string& key, const Report& object) {
    fields_.push_back({key, {}, Kind::object, false, {object}});
}

void Report::add_record(const Report& record) {
    records_only_ = true;
    records_.push_back(record);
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

void Report::print_lines(const std::string& prefix) const {
    for (const auto& field : fields_) {
        const std::string key = prefix + field.key;
        if (field.kind == Kind::object) {
            field.objects[0].print_lines(key + ".");
            continue;
        }
        if (field.kind == Kind::objects) {
            for (std::size_t i = 0; i < field.objects.size(); ++i)
                field.objects[i].print_lines(key + "[" + std::to_string(i) + "].");
            continue;
        }
        for (const auto& text : field.texts) std::printf("%s: %s\n", key.c_str(), text.c_str());
    }
}

std::string Report::json_object() const {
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
                case Kind::null: return std::string("null");
                case Kind::number:
                case Kind::object:
                case Kind::objects: break;
            }
            return t;
        };
        if (field.kind == Kind::object) {
            out << field.objects[0].json_object();
            continue;
        }
        if (!field.list) {
            out << value(field.texts[0]);
            continue;
        }
        out << "[";
        if (field.kind == Kind::objects) {
            for (std::size_t i = 0; i < field.objects.size(); ++i)
                out << (i ? ", " : "") << field.objects[i].json_object();
        } else {
            for (std::size_t i = 0; i < field.texts.size(); ++i) out << (i ? ", " : "") << value(field.texts[i]);
        }
        out << "]";
    }
    out << "}";
    return out.str();
}

void Report::print(bool json) const {
    if (!records_only_) {
        if (json) std::printf("%s\n", json_object().c_str());
        else print_lines("");
        return;
    }
    if (json) std::printf("[");
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (json) {
            std::printf("%s%s", i ? ", " : "", records_[i].json_object().c_str());
            continue;
        }
        if (i > 0) std::printf("\n");
        records_[i].print_lines("");
    }
    if (json) std::printf("]\n");
}

}  // namespace cli
