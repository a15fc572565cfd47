/*
 * Splits text into lines after dropping a leading byte order mark; `lines` is replaced only once
 * the encoding check has passed.
 */
#include "formats/text/text_lines.h"

#include "platform/utf16.h"

namespace formats::text {

bool utf8_lines(const std::string& input, std::vector<std::string>& lines) {
    const std::size_t start = input.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    const std::string text = input.substr(start);
    if (!platform::well_formed_utf8(text)) return false;
    lines.clear();
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(from, end - from));
        if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
        // A final newline adds no empty line: "a\n" gives one line, "a\n\nb" three.
        from = end + 1;
    }
    return true;
}

}  // namespace formats::text
