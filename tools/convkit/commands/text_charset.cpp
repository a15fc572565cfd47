/*
 * Loads text files and brings their bytes to UTF-8. read_text_file returns the raw bytes,
 * utf8_text settles the character set from a byte order mark or the caller's choice, and
 * utf8_from_charset converts through iconv, one 64 KiB output block at a time. No state is kept
 * between calls, and failures leave as exceptions, so partial text is not returned.
 */
#include "text_charset.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "cli.h"
#include "files.h"
#include "message.h"
#include "platform/owned_file.h"

namespace cli {

std::string utf8_from_charset(const std::string& bytes, const std::string& charset, const std::string& what) {
    const iconv_t converter = iconv_open("UTF-8", charset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) throw UsageError{compose("unknown character set '{}'", charset)};
    std::string text;
    std::vector<char> block(64 * 1024);
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    bool ok = true;
    while (in_left > 0) {
        char* out = block.data();
        std::size_t out_left = block.size();
        // iconv moves in and in_left past what it has converted, so after E2BIG (the block is
        // full) the next round goes on from there. Other errors, such as an invalid or cut-off
        // sequence, end the loop.
        const std::size_t done = iconv(converter, &in, &in_left, &out, &out_left);
        text.append(block.data(), block.size() - out_left);
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    char* out = block.data();
    std::size_t out_left = block.size();
    // A converter may still hold back a character; this call without input makes it write that
    // out.
    if (ok && iconv(converter, nullptr, nullptr, &out, &out_left) == static_cast<std::size_t>(-1)) ok = false;
    text.append(block.data(), block.size() - out_left);
    iconv_close(converter);
    // With 10 bytes and 3 of them unconverted, the message names byte 7, counted from 0.
    if (!ok) throw OperationFailed{compose("{} is not text in {} (byte {})", what, charset, bytes.size() - in_left)};
    return text;
}

std::string utf8_text(const std::string& bytes, const std::string* charset, const std::string& what) {
    struct Mark {
        const char* bytes;
        std::size_t size;
        const char* charset;
    };
    // UTF-32LE's mark begins as UTF-16LE's does: the longer first.
    static const Mark marks[] = {{"\xEF\xBB\xBF", 3, "UTF-8"},
                                 {"\xFF\xFE\x00\x00", 4, "UTF-32LE"},
                                 {"\x00\x00\xFE\xFF", 4, "UTF-32BE"},
                                 {"\xFF\xFE", 2, "UTF-16LE"},
                                 {"\xFE\xFF", 2, "UTF-16BE"}};
    for (const Mark& mark : marks) {
        // The explicit size matters because the UTF-32 marks contain zero bytes. Input shorter
        // than a mark compares unequal.
        if (bytes.compare(0, mark.size, mark.bytes, mark.size) != 0) continue;
        const std::string text = bytes.substr(mark.size);
        return mark.size == 3 ? text : utf8_from_charset(text, mark.charset, what);
    }
    return charset != nullptr ? utf8_from_charset(bytes, *charset, what) : bytes;
}

std::string read_text_file(const std::string& name, std::size_t limit) {
    require_readable(name);
    const platform::OwnedFile file = platform::open_file(name.c_str(), "rb");
    std::string text;
    char block[4096];
    std::size_t count;
    while (file != nullptr && (count = std::fread(block, 1, sizeof block, file.get())) > 0) {
        text.append(block, count);
        if (text.size() > limit) throw OperationFailed{compose("'{}' is larger than {} bytes", name, limit)};
    }
    // fread returns 0 at the end and on an error alike; ferror tells them apart.
    if (file == nullptr || std::ferror(file.get())) throw OperationFailed{compose("'{}' cannot be read", name)};
    return text;
}

}  // namespace cli
