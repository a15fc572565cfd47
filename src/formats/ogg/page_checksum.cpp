#include "formats/ogg/page_checksum.h"

#include <array>

#include "platform/byte_order.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CONVKIT_CARRYLESS_CRC 1
#endif

namespace formats::ogg {
namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7u;

// tables[k][b]: the checksum register after byte b followed by k zero
// bytes, so that eight bytes take eight look-ups and no dependency chain.
struct Tables {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    constexpr Tables() {
        for (std::uint32_t b = 0; b < 256; ++b) {
            std::uint32_t r = b << 24;
            for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) != 0 ? (r << 1) ^ kPolynomial : r << 1;
            t[0][b] = r;
        }
        for (std::size_t k = 1; k < 8; ++k)
            for (std::size_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] << 8) ^ t[0][t[k - 1][b] >> 24];
    }
};
constexpr Tables kTables;

std::uint32_t crc_by_slices(std::uint32_t crc, const unsigned char* data, std::size_t size) {
    const auto& t = kTables.t;
    for (; size >= 8; data += 8, size -= 8) {
        const std::uint32_t high = crc ^ platform::read_be32(data);
        const std::uint32_t low = platform::read_be32(data + 4);
        crc = t[7][high >> 24] ^ t[6][(high >> 16) & 0xff] ^ t[5][(high >> 8) & 0xff] ^ t[4][high & 0xff] ^
              t[3][low >> 24] ^ t[2][(low >> 16) & 0xff] ^ t[1][(low >> 8) & 0xff] ^ t[0][low & 0xff];
    }
    return page_crc_bytewise(crc, data, size);
}

#ifdef CONVKIT_CARRYLESS_CRC

// x^n mod P, the factor that moves a 32-bit remainder n bits further on.
constexpr std::uint64_t x_power_mod(int n) {
    std::uint32_t r = 1;  // x^0
    for (int i = 0; i < n; ++i) r = (r & 0x80000000u) != 0 ? (r << 1) ^ kPolynomial : r << 1;
    return r;
}

// A 128-bit register holds 16 message bytes as one polynomial, the first
// byte's top bit the highest power (bit 127). Folding it n bits ahead
// multiplies its high and low halves by x^(n+64) and x^n mod P; the sum
// is congruent to the register times x^n and fits in 96 bits.
__attribute__((target("pclmul,ssse3"))) inline __m128i fold(__m128i value, __m128i factors) {
    const __m128i high = _mm_clmulepi64_si128(value, factors, 0x11);  // value's high half × factors' high
    const __m128i low = _mm_clmulepi64_si128(value, factors, 0x00);   // value's low half × factors' low
    return _mm_xor_si128(high, low);
}

__attribute__((target("pclmul,ssse3"))) inline __m128i load_message(const unsigned char* data) {
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), reverse);
}

// At least 64 bytes. The register's content is congruent to the message
// read so far (modulo P); its checksum is then that of its own 16 bytes.
__attribute__((target("pclmul,ssse3"))) std::uint32_t crc_by_folding(std::uint32_t crc, const unsigned char* data,
                                                                   std::size_t size) {
    const __m128i by_512 = _mm_set_epi64x(static_cast<long long>(x_power_mod(512 + 64)),
                                          static_cast<long long>(x_power_mod(512)));
    const __m128i by_128 = _mm_set_epi64x(static_cast<long long>(x_power_mod(128 + 64)),
                                          static_cast<long long>(x_power_mod(128)));
    // A register that starts at `crc` is the message with `crc` added to
    // its first 32 bits.
    __m128i r0 = _mm_xor_si128(load_message(data), _mm_set_epi32(static_cast<int>(crc), 0, 0, 0));
    __m128i r1 = load_message(data + 16);
    __m128i r2 = load_message(data + 32);
    __m128i r3 = load_message(data + 48);
    data += 64;
    size -= 64;
    for (; size >= 64; data += 64, size -= 64) {
        r0 = _mm_xor_si128(fold(r0, by_512), load_message(data));
        r1 = _mm_xor_si128(fold(r1, by_512), load_message(data + 16));
        r2 = _mm_xor_si128(fold(r2, by_512), load_message(data + 32));
        r3 = _mm_xor_si128(fold(r3, by_512), load_message(data + 48));
    }
    __m128i r = _mm_xor_si128(fold(r0, by_128), r1);
    r = _mm_xor_si128(fold(r, by_128), r2);
    r = _mm_xor_si128(fold(r, by_128), r3);
    for (; size >= 16; data += 16, size -= 16) r = _mm_xor_si128(fold(r, by_128), load_message(data));
    alignas(16) unsigned char folded[16];
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    _mm_store_si128(reinterpret_cast<__m128i*>(folded), _mm_shuffle_epi8(r, reverse));
    return crc_by_slices(crc_by_slices(0, folded, sizeof folded), data, size);
}

bool has_carryless_multiply() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return has;
}

#endif

}  // namespace

std::uint32_t page_crc_bytewise(std::uint32_t crc, const unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) crc = (crc << 8) ^ kTables.t[0][(crc >> 24) ^ data[i]];
    return crc;
}

std::uint32_t page_crc(std::uint32_t crc, const unsigned char* data, std::size_t size) {
#ifdef CONVKIT_CARRYLESS_CRC
    if (size >= 64 && has_carryless_multiply()) return crc_by_folding(crc, data, size);
#endif
    return crc_by_slices(crc, data, size);
}

void set_page_checksum(unsigned char* header, std::size_t header_size, const unsigned char* body,
                       std::size_t body_size) {
    platform::put_le32(header + 22, 0);
    const std::uint32_t crc = page_crc(page_crc(0, header, header_size), body, body_size);
    platform::put_le32(header + 22, crc);
}

}  // namespace formats::ogg
