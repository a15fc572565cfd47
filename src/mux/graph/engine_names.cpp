/*
 * Converts file names between bytes and the graph's UTF-16. Well-formed characters go through the
 * platform's converters; a byte that belongs to none is carried as a single unit, 0xDC00 plus its
 * value, which the way back recognises by range.
 */
#include "mux/graph/engine_names.h"

#include "platform/utf16.h"

namespace mux::graph {
namespace {

constexpr char16_t kByteEscape = 0xDC00;

// Starts at 0x80 because ASCII bytes are never escaped.
bool is_escaped_byte(char16_t unit) { return unit >= kByteEscape + 0x80 && unit <= kByteEscape + 0xFF; }

// The length of the UTF-8 sequence that `lead` begins, 1 for a byte that
// begins none.
std::size_t sequence_length(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

}  // namespace

std::u16string wide_from_file_name(const std::string& name) {
    std::u16string wide;
    for (std::size_t i = 0; i < name.size();) {
        const auto lead = static_cast<unsigned char>(name[i]);
        const std::string sequence = name.substr(i, sequence_length(lead));
        const std::u16string text = platform::utf16_from_utf8(sequence);
        // Only a well-formed character comes back as the same bytes.
        if (lead >= 0x80 && platform::utf8_from_utf16(text.c_str()) != sequence) {
            wide.push_back(static_cast<char16_t>(kByteEscape + lead));
            ++i;
            continue;
        }
        wide += text;
        i += sequence.size();
    }
    return wide;
}

std::string file_name_from_wide(const char16_t* wide) {
    std::string name;
    std::u16string run;
    for (const char16_t* unit = wide; *unit != u'\0'; ++unit) {
        if (!is_escaped_byte(*unit)) {
            run.push_back(*unit);
            continue;
        }
        // Text gathered so far goes out before the escaped byte, which keeps the order.
        name += platform::utf8_from_utf16(run.c_str());
        run.clear();
        name.push_back(static_cast<char>(*unit - kByteEscape));
    }
    return name + platform::utf8_from_utf16(run.c_str());
}

}  // namespace mux::graph
