// The character sets a subtitle file may be in, by the names iconv gives
// them, as Windows code pages (MultiByteToWideChar); UTF-16 and UTF-32 by
// hand, which no code page converts to UTF-8 here.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "api/text_charset.h"

namespace api {
namespace {

// Names are compared in capitals, so cp1252 and CP1252 are the same. toupper is undefined for
// negative values, hence the cast to unsigned char.
std::string upper(std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// The code page of `name` (CP1252, WINDOWS-1252, IBM850, ISO-8859-2,
// UTF-8), 0 when there is none.
UINT code_page(const std::string& name) {
    const auto number_after = [&](const std::string& prefix) -> UINT {
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size()) return 0;
        const std::string digits = name.substr(prefix.size());
        // strtoul alone would stop quietly at the first non-digit and read CP1252X as 1252, so
        // anything but digits is refused first.
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
        return static_cast<UINT>(std::strtoul(digits.c_str(), nullptr, 10));
    };
    if (name == "UTF-8" || name == "UTF8") return CP_UTF8;
    // Windows numbers the parts of ISO 8859 from 28591, so ISO-8859-2 gives 28592.
    if (const UINT page = number_after("ISO-8859-"); page >= 1 && page <= 16) return 28590 + page;
    for (const char* prefix : {"CP", "WINDOWS-", "IBM"})
        if (const UINT page = number_after(prefix)) return IsValidCodePage(page) ? page : 0;
    return 0;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which wide_to_utf8 checks first.
// U+20AC takes the three-byte branch and becomes E2 82 AC.
void append_utf8(std::uint32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 or UTF-32 in either byte order; false at the first unit that is
// no character (`bad_at` its byte).
bool wide_to_utf8(const std::string& bytes, std::size_t unit, bool big, CharsetText& result) {
    const auto read = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < unit; ++i) {
            // Goes from the most significant byte down, so little-endian units are read back to
            // front: 41 00 gives 0x0041. Without unsigned char a byte above 0x7F could sign-extend
            // and spoil the value.
            const std::uint32_t byte = static_cast<unsigned char>(bytes[at + (big ? i : unit - 1 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    };
    std::size_t at = 0;
    for (; at + unit <= bytes.size(); at += unit) {
        std::uint32_t c = read(at);
        // A high surrogate joins the low one after it: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. With no room left for a second unit it falls to the next branch and counts as
        // bad.
        if (unit == 2 && c >= 0xD800 && c < 0xDC00 && at + 2 * unit <= bytes.size()) {
            const std::uint32_t low = read(at + unit);
            // Leaves before at moves on, so bad_at names the first half of the broken pair.
            if (low < 0xDC00 || low >= 0xE000) break;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            at += unit;
        } else if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
            break;
        }
        append_utf8(c, result.text);
    }
    // Leftover bytes too few for a unit also end here: five bytes of UTF-16 stop at 4, which
    // becomes bad_at. Empty input passes.
    if (at == bytes.size()) return true;
    result.bad_at = at;
    return false;
}

}  // namespace

CharsetText utf8_from_charset(const std::string& bytes, const std::string& charset) {
    CharsetText result;
    const std::string name = upper(charset);
    struct Wide {
        const char* name;
        std::size_t unit;
        bool big;
    };
    static const Wide wides[] = {{"UTF-16LE", 2, false}, {"UTF-16BE", 2, true}, {"UTF-32LE", 4, false}, {"UTF-32BE", 4, true}};
    for (const Wide& wide : wides)
        if (name == wide.name) {
            result.known = true;
            result.converted = wide_to_utf8(bytes, wide.unit, wide.big, result);
            return result;
        }
    const UINT page = code_page(name);
    if (page == 0) return result;
    result.known = true;
    // MultiByteToWideChar fails on a length of 0, which would make an empty file look like bad
    // text.
    if (bytes.empty()) {
        result.converted = true;
        return result;
    }
    const int size = static_cast<int>(bytes.size());
    // The first call only measures. MB_ERR_INVALID_CHARS makes it fail on invalid bytes instead of
    // substituting; it does not say where, so bad_at stays empty.
    const int wide = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (wide <= 0) return result;
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), size, text.data(), wide);
    const int narrow = WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    result.text.resize(static_cast<std::size_t>(narrow));
    WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, result.text.data(), narrow, nullptr, nullptr);
    result.converted = true;
    return result;
}

}  // namespace api
