/*
 * Packs an 8-bit grey picture into a PNG held in memory, without compressing it, and turns bytes
 * into base64 text so that the image can stand inside an SVG. grey_png builds the pixel stream
 * first and then wraps it with png_chunk, which adds lengths and checksums. The output is
 * therefore slightly larger than the pixels, and base64 adds another third.
 */
#include "credits/plot/grey_png.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace credits {
namespace {

std::uint32_t crc32_of(const std::string& bytes) {
    // Built on the first call and kept for later ones.
    static const auto table = [] {
        std::vector<std::uint32_t> t(256);
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    // Reading the bytes as unsigned keeps sign bits out of the running value.
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void put_be32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

// The checksum covers the type and the data but not the length. `type` must have four characters.
void png_chunk(std::string& out, const char* type, const std::string& data) {
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    put_be32(out, crc32_of(typed));
}


}  // namespace

std::string grey_png(const Picture& picture) {
    // Scan lines, each behind filter byte 0, in stored deflate blocks of at
    // most 65535 bytes; Adler-32 over the raw lines closes the zlib stream.
    std::string raw;
    // One extra byte per line for its filter byte. `luma` must hold at least width * height bytes,
    // without padding between lines.
    raw.reserve(static_cast<std::size_t>(picture.width + 1) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(picture.luma.data()) + static_cast<std::size_t>(y) * picture.width,
                   static_cast<std::size_t>(picture.width));
    }
    std::string zlib = "\x78\x01";
    for (std::size_t at = 0;;) {
        // 100000 raw bytes become blocks of 65535 and 34465. An empty picture still gets one
        // block, of length 0 and marked as last, because the stream needs a final block.
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + length == raw.size();
        zlib += static_cast<char>(last ? 1 : 0);
        // The length goes low byte first, followed by its complement, as deflate requires; the
        // PNG's own numbers go high byte first.
        zlib += static_cast<char>(length & 0xff);
        zlib += static_cast<char>(length >> 8);
        zlib += static_cast<char>(~length & 0xff);
        zlib += static_cast<char>((~length >> 8) & 0xff);
        zlib.append(raw, at, length);
        at += length;
        if (last) break;
    }
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        // Reducing at each byte keeps both sums far from overflow.
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put_be32(zlib, b << 16 | a);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put_be32(header, static_cast<std::uint32_t>(picture.width));
    put_be32(header, static_cast<std::uint32_t>(picture.height));
    // The explicit length is needed, as the string would otherwise end at its first zero byte.
    header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, deflate, no filter choice, not interlaced
    png_chunk(png, "IHDR", header);
    png_chunk(png, "IDAT", zlib);
    png_chunk(png, "IEND", "");
    return png;
}

std::string base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
        out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63]};
    }
    // One byte left over gives two digits and "==", two give three digits and "=", so 4 bytes
    // become 8 characters.
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        out += {digits[v >> 18], digits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], '='};
    }
    return out;
}

}  // namespace credits
