/*
 * Turns text in a named character set into UTF-8 through iconv, up to 64 KiB of output at a time.
 * A name iconv will not open and bytes it cannot convert are reported apart, the latter with the
 * offset where conversion stopped.
 */
#include <iconv.h>

#include <cerrno>
#include <vector>

#include "api/text_charset.h"

namespace api {

CharsetText utf8_from_charset(const std::string& bytes, const std::string& charset) {
    CharsetText result;
    const iconv_t converter = iconv_open("UTF-8", charset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return result;
    result.known = true;
    std::vector<char> block(64 * 1024);
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    bool ok = true;
    while (in_left > 0) {
        char* out = block.data();
        std::size_t out_left = block.size();
        const std::size_t done = iconv(converter, &in, &in_left, &out, &out_left);
        result.text.append(block.data(), block.size() - out_left);
        // E2BIG only means that the block is full; the next round empties it and goes on.
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    char* out = block.data();
    std::size_t out_left = block.size();
    if (ok && iconv(converter, nullptr, nullptr, &out, &out_left) == static_cast<std::size_t>(-1)) ok = false;
    result.text.append(block.data(), block.size() - out_left);
    iconv_close(converter);
    result.converted = ok;
    // With 10 bytes given and 3 left unread, the offset is 7.
    if (!ok) result.bad_at = bytes.size() - in_left;
    return result;
}

}  // namespace api
