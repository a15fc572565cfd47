// Text in a named character set as UTF-8, for subtitle files: iconv on
// POSIX, the system's code pages on Windows.
#ifndef CONVKIT_API_TEXT_CHARSET_H
#define CONVKIT_API_TEXT_CHARSET_H

#include <cstddef>
#include <optional>
#include <string>

namespace api {

struct CharsetText {
    bool known = false;  // the character set has a converter here
    bool converted = false;
    std::string text;                   // when converted
    std::optional<std::size_t> bad_at;  // where the bytes stop being text in it, when told
};

// `bytes` in `charset` as iconv names it (CP1252, ISO-8859-2, UTF-16LE...).
CharsetText utf8_from_charset(const std::string& bytes, const std::string& charset);

}  // namespace api

#endif
