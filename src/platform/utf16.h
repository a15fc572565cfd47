// UTF-8 and UTF-16, the two forms names take on POSIX: libavcodec's names
// are UTF-8, compressor records and property values hold UTF-16.
#ifndef CONVKIT_PLATFORM_UTF16_H
#define CONVKIT_PLATFORM_UTF16_H

#include <string>

namespace platform {

// Malformed bytes become U+FFFD each.
std::u16string utf16_from_utf8(const std::string& text);

// The UTF-8 form of zero-terminated UTF-16 `text` with its terminator, in
// `buffer` of `size` bytes: the bytes written, terminator included. When
// the whole text does not fit, returns 0 and leaves the longest prefix of
// whole characters that fits, terminated. Unpaired surrogates become U+FFFD.
int utf8_from_utf16(const char16_t* text, char* buffer, int size);
// The same, whole, without its terminator.
std::string utf8_from_utf16(const char16_t* text);
// Whether `text` is well-formed UTF-8 without a NUL: what comes back
// unchanged from UTF-16.
bool well_formed_utf8(const std::string& text);

}  // namespace platform

#endif
