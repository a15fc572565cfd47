/*
 * Looks up the options given to a command, and collects a run's results until they are printed.
 * Each result is stored as text with a kind, which decides at printing time whether JSON quotes
 * it, turns it into a literal or descends into a nested report. Once everything is added, print()
 * writes the results as lines or JSON; warnings and library messages go into the JSON object, or
 * out through print_notes() as lines.
 */
#include <cctype>
#include <cmath>
#include <cstdio>

#include "cli.h"
#include "report_text.h"
#include "units.h"

namespace cli {

bool looks_like_option(const std::string& word) {
    // "-5" and "-.5" pass as values, and so does a lone "-". The cast is needed because isdigit is
    // undefined for the negative values that a signed char gives bytes above 0x7f.
    return word.size() >= 2 && word[0] == '-' && !std::isdigit(static_cast<unsigned char>(word[1])) && word[1] != '.';
}

std::optional<std::string> Arguments::value(const OptionEntry& option) const {
    // The key is the option's address, not its name, so a copy of an OptionEntry finds nothing.
    const auto it = given_.find(&option);
    if (it == given_.end()) return std::nullopt;
    // Of a repeated option this is the last value; values() gives them all.
    return it->second.back();
}

std::vector<std::string> Arguments::values(const OptionEntry& option) const {
    const auto it = given_.find(&option);
    return it == given_.end() ? std::vector<std::string>{} : it->second;
}

std::optional<std::int64_t> Arguments::integer(const OptionEntry& option, std::int64_t min, std::int64_t max,
                                               const char* what) const {
    const auto text = value(option);
    if (!text) return std::nullopt;
    return parse_integer(*text, min, max, what);
}

std::optional<double> Arguments::time(const OptionEntry& option) const {
    const auto text = value(option);
    if (!text) return std::nullopt;
    return parse_time(*text);
}

std::optional<std::int64_t> Arguments::size(const OptionEntry& option) const {
    const auto text = value(option);
    if (!text) return std::nullopt;
    return parse_size(*text);
}

void Report::add(const std::string& key, const std::string& text) {
    // The braces hold the key, the texts, the kind, whether it is a list, and the nested reports.
    // A field that is not a list needs exactly one text, since json_fields() reads texts[0].
    fields_.push_back({key, {text}, Kind::text, false, {}});
}

void Report::add(const std::string& key, std::int64_t number) {
    fields_.push_back({key, {std::to_string(number)}, Kind::number, false, {}});
}

void Report::add(const std::string& key, double number, int decimals) {
    // JSON has no NaN or infinity.
    if (!std::isfinite(number)) return add_null(key);
    char text[400];  // the largest double has 309 digits
    // Sign, point and terminator take three more bytes, which leaves room for 88 decimals beside
    // 309 digits; snprintf cuts off what is longer.
    std::snprintf(text, sizeof text, "%.*f", decimals, number);
    fields_.push_back({key, {text}, Kind::number, false, {}});
}

void Report::add_flag(const std::string& key, bool flag) {
    // json_fields() compares with "yes" to write true, so the word must change in both places.
    fields_.push_back({key, {flag ? "yes" : "no"}, Kind::flag, false, {}});
}

void Report::add_list(const std::string& key, const std::vector<std::string>& texts) {
    fields_.push_back({key, texts, Kind::text, true, {}});
}

void Report::add_null(const std::string& key) { fields_.push_back({key, {"N/A"}, Kind::null, false, {}}); }

void Report::add_objects(const std::string& key, const std::vector<Report>& objects) {
    fields_.push_back({key, {}, Kind::objects, true, objects});
}

void Report::add_object(const std::string& key, const Report& object) {
    fields_.push_back({key, {}, Kind::object, false, {object}});
}

void Report::add_record(const Report& record) {
    // From the first record on, print() writes the records alone, not the fields added to this
    // report itself.
    records_only_ = true;
    records_.push_back(record);
}

void Report::warn(const std::string& text) { warnings_.push_back(text); }

void Report::add_library_messages(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Blank lines are dropped and a CR before the newline goes too: "a\r\n\nb" yields "a" and
        // "b".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) messages_.push_back(line);
        start = end + 1;
    }
}

void Report::set_failure(const std::optional<std::string>& input, const std::string& message) {
    // This sets the outer optional even when `input` is empty: the outer one marks the run as
    // failed, the inner one says whether an input is known.
    failed_input_ = input;
    failure_ = message;
}

namespace {

std::string json_list(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + json_string(texts[i]);
    return out + "]";
}

}  // namespace

// So that each value stays one line and nothing in a name moves the
// terminal's cursor.
std::string printable(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        // Bytes from 0x80 up pass unchanged, which keeps UTF-8 names whole; an escape byte becomes
        // \x1b. A backslash is not escaped, so the result cannot be decoded back.
        if (c >= 0x20 && c != 0x7f) {
            out += static_cast<char>(c);
            continue;
        }
        char escaped[8];
        if (c == '\n') std::snprintf(escaped, sizeof escaped, "\\n");
        else if (c == '\r') std::snprintf(escaped, sizeof escaped, "\\r");
        else if (c == '\t') std::snprintf(escaped, sizeof escaped, "\\t");
        else std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
        out += escaped;
    }
    return out;
}

std::string Report::json_fields() const {
    std::string out;
    for (const auto& field : fields_) {
        if (!out.empty()) out += ", ";
        out += json_string(field.key) + ": ";
        auto value = [&](const std::string& t) {
            switch (field.kind) {
                case Kind::text: return json_string(t);
                case Kind::flag: return std::string(t == "yes" ? "true" : "false");
                case Kind::null: return std::string("null");
                case Kind::number:
                case Kind::object:
                case Kind::objects: break;
            }
            // Only numbers get here, and their text is already valid JSON without quotes.
            return t;
        };
        if (field.kind == Kind::object) {
            out += "{" + field.objects[0].json_fields() + "}";
            continue;
        }
        if (!field.list) {
            out += value(field.texts[0]);
            continue;
        }
        out += "[";
        if (field.kind == Kind::objects) {
            for (std::size_t i = 0; i < field.objects.size(); ++i)
                out += (i ? ", " : "") + ("{" + field.objects[i].json_fields() + "}");
        } else {
            for (std::size_t i = 0; i < field.texts.size(); ++i) out += (i ? ", " : "") + value(field.texts[i]);
        }
        out += "]";
    }
    return out;
}

void Report::print_lines(const std::string& prefix, std::FILE* out) const {
    for (const auto& field : fields_) {
        // Nested keys grow by a path: field "b" in object "a" prints as "a.b", and in the first of
        // a list of objects as "a[0].b".
        const std::string key = prefix + field.key;
        if (field.kind == Kind::object) {
            field.objects[0].print_lines(key + ".", out);
            continue;
        }
        if (field.kind == Kind::objects) {
            for (std::size_t i = 0; i < field.objects.size(); ++i)
                field.objects[i].print_lines(key + "[" + std::to_string(i) + "].", out);
            continue;
        }
        // A list repeats its key on a line for each text, so an empty list prints nothing here but
        // "[]" in JSON.
        for (const auto& text : field.texts) std::fprintf(out, "%s: %s\n", key.c_str(), printable(text).c_str());
    }
}

void Report::print(bool json, std::FILE* out) const {
    if (records_only_) {
        // One record per file, each with its own keys (its warnings among them).
        if (json) std::fputs("[", out);
        for (std::size_t i = 0; i < records_.size(); ++i) {
            if (json) std::fprintf(out, "%s{%s}", i ? ", " : "", records_[i].json_fields().c_str());
            else {
                if (i > 0) std::fputs("\n", out);
                records_[i].print_lines("", out);
            }
        }
        if (json) std::fputs("]\n", out);
        return;
    }
    if (!json) {
        // The line form leaves out the results of a failed run; its error is not printed here, so
        // the caller has to show it.
        if (failed_input_) return;
        print_lines("", out);
        return;
    }
    std::string object = "{";
    if (failed_input_)
        object += "\"input\": " + (*failed_input_ ? json_string(**failed_input_) : std::string("null")) +
                  ", \"error\": {\"message\": " + json_string(failure_) + "}";
    else
        object += json_fields();
    // More than the opening brace means that something precedes "warnings"; without the test, a
    // report with no fields would start with a comma.
    if (object.size() > 1) object += ", ";
    object += "\"warnings\": " + json_list(warnings_) + ", \"messages\": " + json_list(messages_) + "}";
    // Keeps the output an array for a command that reports records even when it fails before
    // adding one.
    if (records_form_) object = "[" + object + "]";
    std::fputs((object + "\n").c_str(), out);
}

void Report::print_notes(const char* command, std::FILE* out) const {
    if (!quiet_) {
        for (const auto& message : messages_)
            std::fprintf(out, "convkit: library: %s\n", printable(message).c_str());
        for (const auto& warning : warnings_)
            std::fprintf(out, "convkit %s: warning: %s\n", command, printable(warning).c_str());
    }
    // Errors are printed in a quiet run too, unlike the messages and warnings above.
    for (const auto& error : errors_) std::fprintf(out, "convkit %s: %s\n", command, printable(error).c_str());
}

}  // namespace cli
