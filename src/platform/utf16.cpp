/*
 * Converts between UTF-8 and UTF-16 one code point at a time: each character is decoded, checked
 * and encoded anew. Malformed input does not stop a conversion; U+FFFD takes its place. The string
 * form of utf8_from_utf16 sizes a buffer for the buffer form, and well_formed_utf8 runs both
 * directions and compares.
 */
#include "platform/utf16.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void append_utf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    // A surrogate pair carries 20 bits, ten in each unit: U+1F600 leaves 0xF600, which gives
    // 0xD83D and 0xDE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

int encode_utf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | c >> 6);
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | c >> 12);
        out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | c >> 18);
    out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

}  // namespace

std::u16string utf16_from_utf8(const std::string& text) {
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // 0 marks a byte that cannot lead: a continuation byte, 0xC0 and 0xC1 (overlong forms
        // only), and 0xF5 upwards (past U+10FFFF).
        int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                   : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (int k = 1; k < length; ++k) {
            // Past the end, 0 stands in; it is no continuation byte, so a cut-off sequence ends as
            // malformed.
            const auto next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
            if ((next & 0xC0) != 0x80) {
                length = 0;
                break;
            }
            c = c << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        if (length == 0 || (length == 3 && (c < 0x800 || (c >= 0xD800 && c < 0xE000))) ||
            (length == 4 && (c < 0x10000 || c > 0x10FFFF))) {
            out.push_back(static_cast<char16_t>(kReplacement));
            // Only the lead is skipped, and the next byte is tried as a lead again: E2 82 41 gives
            // U+FFFD twice, then 'A'.
            ++i;
            continue;
        }
        append_utf16(out, c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

int utf8_from_utf16(const char16_t* text, char* buffer, int size) {
    if (size <= 0) return 0;
    int used = 0;
    for (const char16_t* p = text; *p != u'\0'; ++p) {
        char32_t c = *p;
        // p[1] is readable because *p is not the terminator; at worst it is the terminator, which
        // is no low surrogate.
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = kReplacement;
        }
        char bytes[4];
        const int length = encode_utf8(c, bytes);
        // One byte stays free for the terminator.
        if (used + length > size - 1) {
            buffer[used] = '\0';
            return 0;
        }
        for (int k = 0; k < length; ++k) buffer[used + k] = bytes[k];
        used += length;
    }
    buffer[used] = '\0';
    return used + 1;
}

std::string utf8_from_utf16(const char16_t* text) {
    // Each UTF-16 unit takes at most 3 bytes (a pair, 4 for two units).
    std::string bytes(3 * std::char_traits<char16_t>::length(text) + 1, '\0');
    // The count includes the terminator, so empty text gives 1 and a length of 0.
    bytes.resize(static_cast<std::size_t>(utf8_from_utf16(text, bytes.data(), static_cast<int>(bytes.size())) - 1));
    return bytes;
}

// A malformed byte comes back as EF BF BD and a NUL cuts the text short, so either makes the
// comparison fail.
bool well_formed_utf8(const std::string& text) { return utf8_from_utf16(utf16_from_utf8(text).c_str()) == text; }

}  // namespace platform
