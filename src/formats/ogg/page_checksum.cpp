#include "formats/ogg/page_checksum.h"

#include <array>

#include "platform/byte_order.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define CONVKIT_CARRYLESS_CRC 1
#if (defined(__x86_64__) && !defined(_WIN32)) || defined(__i386__)
// The 512-bit form, where the processor and the system keep those registers
// (the processor's features are asked with the system's: AVX-512 only where
// XGETBV shows the system saving its state). Not
// for 64-bit Windows, whose compiler spills 512-bit registers to a stack it
// cannot realign; the 32-bit one realigns it, and the DLL under Wine then
// checksums as fast as the POSIX build.
#define CONVKIT_WIDE_CARRYLESS_CRC 1
#endif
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

// The processor's carry-less multiplies, asked at the first checksum long
// enough for them, not by __builtin_cpu_supports: that has libgcc's
// constructor ask for every feature at each load of the library, some
// dozens of CPUID instructions, which a virtual machine traps one by one
// (some 40 us of every process's start). The 512-bit form also needs the
// system to save the AVX-512 registers (XGETBV: the SSE, AVX, mask and
// upper ZMM states).
struct CarrylessFeatures {
    bool narrow = false;  // PCLMULQDQ and SSSE3
    bool wide = false;    // and VPCLMULQDQ, AVX512F, AVX512BW, kept by the system
};

CarrylessFeatures carryless_features() {
    CarrylessFeatures features;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return features;
    features.narrow = (c & bit_PCLMUL) != 0 && (c & bit_SSSE3) != 0;
    if (!features.narrow || (c & bit_OSXSAVE) == 0) return features;
    unsigned saved_low = 0, saved_high = 0;
    __asm__ volatile("xgetbv" : "=a"(saved_low), "=d"(saved_high) : "c"(0));
    if ((saved_low & 0xE6) != 0xE6) return features;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return features;
    features.wide = (b & bit_AVX512F) != 0 && (b & bit_AVX512BW) != 0 && (c & bit_VPCLMULQDQ) != 0;
    return features;
}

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
__attribute__((target("pclmul,ssse3"))) inline __m128i fold_halves(__m128i value, __m128i factors) {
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
        r0 = _mm_xor_si128(fold_halves(r0, by_512), load_message(data));
        r1 = _mm_xor_si128(fold_halves(r1, by_512), load_message(data + 16));
        r2 = _mm_xor_si128(fold_halves(r2, by_512), load_message(data + 32));
        r3 = _mm_xor_si128(fold_halves(r3, by_512), load_message(data + 48));
    }
    __m128i r = _mm_xor_si128(fold_halves(r0, by_128), r1);
    r = _mm_xor_si128(fold_halves(r, by_128), r2);
    r = _mm_xor_si128(fold_halves(r, by_128), r3);
    for (; size >= 16; data += 16, size -= 16) r = _mm_xor_si128(fold_halves(r, by_128), load_message(data));
    alignas(16) unsigned char folded[16];
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    _mm_store_si128(reinterpret_cast<__m128i*>(folded), _mm_shuffle_epi8(r, reverse));
    return crc_by_slices(crc_by_slices(0, folded, sizeof folded), data, size);
}

#ifdef CONVKIT_WIDE_CARRYLESS_CRC

#define CONVKIT_WIDE_TARGET __attribute__((target("vpclmulqdq,avx512f,avx512bw,pclmul,ssse3")))

// Four registers of the 128-bit form side by side, each folded as fold() does.
CONVKIT_WIDE_TARGET inline __m512i fold_lanes(__m512i value, __m512i factors) {
    return _mm512_xor_si512(_mm512_clmulepi64_epi128(value, factors, 0x11),
                            _mm512_clmulepi64_epi128(value, factors, 0x00));
}

// 64 message bytes, each 16 of them as load_message reads them.
CONVKIT_WIDE_TARGET inline __m512i load_lanes(const unsigned char* data) {
    // Each lane's bytes in reverse, as load_message's shuffle.
    constexpr long long high = 0x0001020304050607LL, low = 0x08090A0B0C0D0E0FLL;
    const __m512i reverse = _mm512_set_epi64(high, low, high, low, high, low, high, low);
    return _mm512_shuffle_epi8(_mm512_loadu_si512(data), reverse);
}

// The factors of fold_halves in every lane.
CONVKIT_WIDE_TARGET inline __m512i factor_lanes(std::uint64_t high, std::uint64_t low) {
    const auto h = static_cast<long long>(high), l = static_cast<long long>(low);
    return _mm512_set_epi64(h, l, h, l, h, l, h, l);
}

// Lane `i` of a 512-bit register stored at `lanes`.
CONVKIT_WIDE_TARGET inline __m128i stored_lane(const unsigned char* lanes, int i) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes + 16 * i));
}

// The same with four 512-bit registers, each four of the 128-bit ones side
// by side: 256 bytes a step, folded 2048 bits ahead; at least 256 bytes.
// Their sixteen lanes then fold into one as the four registers above do.
CONVKIT_WIDE_TARGET std::uint32_t crc_by_wide_folding(std::uint32_t crc, const unsigned char* data, std::size_t size) {
    static constexpr std::uint64_t k2048_high = x_power_mod(2048 + 64), k2048 = x_power_mod(2048);
    static constexpr std::uint64_t k512_high = x_power_mod(512 + 64), k512 = x_power_mod(512);
    static constexpr std::uint64_t k128_high = x_power_mod(128 + 64), k128 = x_power_mod(128);
    const auto load = load_lanes;
    const auto fold = fold_lanes;
    const __m512i by_2048 = factor_lanes(k2048_high, k2048);
    const __m512i by_512 = factor_lanes(k512_high, k512);
    __m512i z0 = _mm512_xor_si512(
        load(data), _mm512_inserti32x4(_mm512_setzero_si512(), _mm_set_epi32(static_cast<int>(crc), 0, 0, 0), 0));
    __m512i z1 = load(data + 64), z2 = load(data + 128), z3 = load(data + 192);
    data += 256;
    size -= 256;
    for (; size >= 256; data += 256, size -= 256) {
        z0 = _mm512_xor_si512(fold(z0, by_2048), load(data));
        z1 = _mm512_xor_si512(fold(z1, by_2048), load(data + 64));
        z2 = _mm512_xor_si512(fold(z2, by_2048), load(data + 128));
        z3 = _mm512_xor_si512(fold(z3, by_2048), load(data + 192));
    }
    __m512i z = _mm512_xor_si512(fold(z0, by_512), z1);
    z = _mm512_xor_si512(fold(z, by_512), z2);
    z = _mm512_xor_si512(fold(z, by_512), z3);
    for (; size >= 64; data += 64, size -= 64) z = _mm512_xor_si512(fold(z, by_512), load(data));
    const __m128i by_128 = _mm_set_epi64x(static_cast<long long>(k128_high), static_cast<long long>(k128));
    alignas(64) unsigned char lanes[64];
    _mm512_store_si512(lanes, z);
    __m128i r = _mm_xor_si128(fold_halves(stored_lane(lanes, 0), by_128), stored_lane(lanes, 1));
    r = _mm_xor_si128(fold_halves(r, by_128), stored_lane(lanes, 2));
    r = _mm_xor_si128(fold_halves(r, by_128), stored_lane(lanes, 3));
    for (; size >= 16; data += 16, size -= 16) r = _mm_xor_si128(fold_halves(r, by_128), load_message(data));
    alignas(16) unsigned char folded[16];
    const __m128i reverse_lane = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    _mm_store_si128(reinterpret_cast<__m128i*>(folded), _mm_shuffle_epi8(r, reverse_lane));
    return crc_by_slices(crc_by_slices(0, folded, sizeof folded), data, size);
}

bool has_wide_carryless_multiply() {
    static const bool has = carryless_features().wide;
    return has;
}

#undef CONVKIT_WIDE_TARGET

#endif

bool has_carryless_multiply() {
    static const bool has = carryless_features().narrow;
    return has;
}

#endif

}  // namespace

std::uint32_t page_crc_bytewise(std::uint32_t crc, const unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) crc = (crc << 8) ^ kTables.t[0][(crc >> 24) ^ data[i]];
    return crc;
}

std::uint32_t page_crc(std::uint32_t crc, const unsigned char* data, std::size_t size) {
#ifdef CONVKIT_WIDE_CARRYLESS_CRC
    if (size >= 256 && has_wide_carryless_multiply()) return crc_by_wide_folding(crc, data, size);
#endif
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
