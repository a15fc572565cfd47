// The page checksum's fast forms against its bytewise definition and
// against libogg, over every length around the folding's steps (64 bytes,
// and 256 where 512-bit registers fold) and at every alignment.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/ogg/page_checksum.h"
#include "platform/byte_order.h"

namespace {

using formats::ogg::page_crc;
using formats::ogg::page_crc_bytewise;

// A linear congruential generator, wrapping modulo 2^32, so a seed always gives the same bytes and
// a failure repeats. The top byte is taken because the low bits of such a generator cycle quickly.
std::vector<unsigned char> noise(std::size_t size, std::uint32_t seed) {
    std::vector<unsigned char> bytes(size);
    for (auto& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(seed >> 24);
    }
    return bytes;
}

TEST(PageChecksum, EveryLengthAndAlignmentGivesTheBytewiseValue) {
    // The extra 64 bytes leave room for shifted starts: the furthest read below is 3 + 4097 = 4100
    // bytes of 4160.
    const std::vector<unsigned char> data = noise(4096 + 64, 1);
    for (std::size_t offset = 0; offset < 16; ++offset)
        for (std::size_t size = 0; size <= 1100; ++size)
            for (std::uint32_t start : {0u, 0xffffffffu, 0x12345678u})
                ASSERT_EQ(page_crc(start, data.data() + offset, size), page_crc_bytewise(start, data.data() + offset, size))
                    << "offset " << offset << ", size " << size << ", from " << start;
    for (std::size_t size : {1000u, 4095u, 4096u, 4097u})
        EXPECT_EQ(page_crc(0, data.data() + 3, size), page_crc_bytewise(0, data.data() + 3, size)) << size;
}

TEST(PageChecksum, AChecksumInTwoPiecesIsTheWholes) {
    const std::vector<unsigned char> data = noise(1000, 2);
    // The first piece's result is passed as the second's start value, which works only while
    // page_crc applies no final inversion. Cuts at 0 and 1000 leave one piece empty, which must
    // return the start value unchanged.
    for (std::size_t cut : {0u, 1u, 27u, 64u, 100u, 999u, 1000u})
        EXPECT_EQ(page_crc(page_crc(0, data.data(), cut), data.data() + cut, data.size() - cut),
                  page_crc_bytewise(0, data.data(), data.size()))
            << cut;
}

TEST(PageChecksum, PagesGetTheChecksumLibOggGivesThem) {
    // 65025 is 255 * 255, the largest body a page can hold.
    for (std::size_t body_size : {0u, 10u, 63u, 64u, 255u, 4000u, 65025u}) {
        std::vector<unsigned char> header = noise(27 + 255, 3), body = noise(body_size, 4);
        std::memcpy(header.data(), "OggS", 4);
        ogg_page page{header.data(), static_cast<long>(header.size()), body.data(), static_cast<long>(body.size())};
        ogg_page_checksum_set(&page);
        const std::uint32_t theirs = platform::read_le32(header.data() + 22);
        // Overwrites libogg's result, so the comparison fails if set_page_checksum leaves the
        // field alone or counts its old bytes in the sum.
        platform::put_le32(header.data() + 22, 0xdeadbeef);
        formats::ogg::set_page_checksum(header.data(), header.size(), body.data(), body.size());
        EXPECT_EQ(platform::read_le32(header.data() + 22), theirs) << body_size;
    }
}

}  // namespace
