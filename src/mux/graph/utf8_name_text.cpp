/*
 * Converts names between UTF-8 and UTF-16 through the platform functions, and hands out one shared
 * converter.
 */
#include "mux/graph/name_text.h"
#include "platform/utf16.h"

namespace mux::graph {
namespace {

class Utf8NameText final : public NameText {
public:
    // Both size and the result count the closing NUL: abc needs room for 4 and returns 4. The
    // answer is 0, with buffer untouched, when the name is malformed or too long.
    int to_wide(const char* name, char16_t* buffer, int size) override {
        const std::string bytes(name);
        const std::u16string text = platform::utf16_from_utf8(bytes);
        // Only well-formed UTF-8 comes back unchanged.
        if (platform::utf8_from_utf16(text.c_str()) != bytes || static_cast<int>(text.size()) + 1 > size) return 0;
        std::char_traits<char16_t>::copy(buffer, text.c_str(), text.size() + 1);
        return static_cast<int>(text.size()) + 1;
    }
    std::string to_path(const char16_t* name) override { return platform::utf8_from_utf16(name); }
};

}  // namespace

NameText& utf8_name_text() {
    static Utf8NameText names;
    return names;
}

}  // namespace mux::graph
