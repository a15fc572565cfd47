/*
 * Checks that BitReader delivers a file's bits most significant first and in whole 32-bit words,
 * with zeros after the last one. Each test writes its bytes to a temporary file, opens it through
 * OpenBytes and puts a reader on that handle. The first tests use small files worked out by hand;
 * the last keeps its own bit position beside the reader's and compares both after random reads,
 * skips and lookaheads.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "ac3/bit_reader.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/test_seed.h"

using ac3::BitReader;
using testing_support::Bytes;
using testing_support::TempDir;

namespace {

// A stream on `bytes`, closed when the test ends.
struct OpenBytes {
    OpenBytes(const TempDir& dir, const Bytes& bytes) : path(dir.file("bits")) {
        testing_support::write_file(path, bytes);
        file = std::fopen(path.c_str(), "rb");
    }
    // The tests declare their TempDir first, so the file is closed before its folder is removed.
    ~OpenBytes() { std::fclose(file); }
    std::string path;
    std::FILE* file;
};

}  // namespace

TEST(BitReader, ShortFilesAreAtEndFromTheStart) {
    TempDir dir;
    // Files of 0 to 3 bytes hold no whole word, so none of their bytes are delivered.
    for (std::size_t length = 0; length < 4; ++length) {
        OpenBytes in(dir, Bytes(length, 0x0B));
        BitReader reader(in.file);
        EXPECT_TRUE(reader.at_end()) << length;
        EXPECT_EQ(reader.stream(), nullptr);
        EXPECT_EQ(reader.ReadBits(16), 0u);  // past the end: zeros
    }
}

TEST(BitReader, FourBytesAreDeliveredAndTheEndComesWithTheLastBit) {
    TempDir dir;
    OpenBytes in(dir, Bytes{0x0B, 0x77, 0x12, 0x34});
    BitReader reader(in.file);
    EXPECT_EQ(reader.stream(), in.file);
    EXPECT_EQ(reader.ReadBits(16), 0x0B77u);
    EXPECT_FALSE(reader.at_end());
    EXPECT_EQ(reader.ReadBits(16), 0x1234u);
    EXPECT_TRUE(reader.at_end());  // before any further read is asked for
    EXPECT_EQ(reader.stream(), nullptr);
    EXPECT_EQ(reader.bits_read(), 32);
}

TEST(BitReader, FieldsSpanWordsAndTrailingBytesAreNeverDelivered) {
    TempDir dir;
    OpenBytes in(dir, Bytes{0xDE, 0xAD, 0xBE, 0xEF, 0x5A});
    BitReader reader(in.file);
    EXPECT_EQ(reader.ReadBits(0), 0u);
    EXPECT_EQ(reader.bits_read(), 0);
    EXPECT_EQ(reader.ReadBits(28), 0xDEADBEEu);
    EXPECT_FALSE(reader.at_end());
    // 4 bits left: a 12-bit read joins them with what follows, and only
    // zeros follow, because the fifth byte is no whole word.
    EXPECT_EQ(reader.ReadBits(12), 0xF00u);
    EXPECT_TRUE(reader.at_end());
    // Counts the bits asked for, 28 + 12 = 40, though the file's one whole word supplied 32.
    EXPECT_EQ(reader.bits_read(), 40);
}

TEST(BitReader, FieldSpanningTwoWordsJoinsOldAndNewBits) {
    TempDir dir;
    OpenBytes in(dir, Bytes{0x00, 0x00, 0x00, 0x0A, 0xBC, 0xDE, 0xF0, 0x12});
    BitReader reader(in.file);
    EXPECT_EQ(reader.ReadBits(28), 0u);
    EXPECT_EQ(reader.ReadBits(12), 0xABCu);  // 4 old bits, 8 new ones
    // The second word is BC DE F0 12; its first 8 bits went to the read above.
    EXPECT_EQ(reader.ReadBits(20), 0xDEF01u);
    EXPECT_EQ(reader.ReadBits(4), 0x2u);
    EXPECT_TRUE(reader.at_end());
    EXPECT_EQ(reader.bits_read(), 64);
}

TEST(BitReader, Read32OfAFreshWordIsTheWord) {
    TempDir dir;
    OpenBytes in(dir, Bytes{0x80, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFE});
    BitReader reader(in.file);
    EXPECT_EQ(reader.ReadBits(32), 0x80000001u);
    EXPECT_EQ(reader.ReadBits(32), 0xFFFFFFFEu);
    EXPECT_TRUE(reader.at_end());
}

// Random field widths over random files, against the bits taken straight
// from the bytes; skip_bits and lookahead must agree with ReadBits.
TEST(BitReader, RandomReadsSkipsAndLookaheadsAgreeWithTheBytes) {
    TempDir dir;
    const unsigned seed = testing_support::test_seed();
    SCOPED_TRACE(testing_support::seed_trace(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 40; ++round) {
        Bytes bytes(random() % 300000);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        OpenBytes in(dir, bytes);
        // The division comes first to drop a partial word: 11 bytes give 2 words, 64 bits, and the
        // last 3 bytes count as absent.
        const std::int64_t whole_bits = static_cast<std::int64_t>(bytes.size() / 4 * 32);
        // Bit 10, for example, is in byte 1, shifted down by 5.
        auto bit = [&](std::int64_t i) { return i < whole_bits ? (bytes[i / 8] >> (7 - i % 8)) & 1 : 0; };
        BitReader reader(in.file);
        std::int64_t at = 0;
        // Going 64 bits beyond the end also covers reads across it and past it, and gives an empty
        // file some reads.
        while (at < whole_bits + 64) {
            // The reader's position stops at the end, while at goes on counting.
            ASSERT_EQ(reader.position(), std::min(at, whole_bits));
            ASSERT_EQ(reader.at_end(), at >= whole_bits);
            const unsigned choice = random() % 4;
            if (choice == 0) {
                const std::int64_t count = random() % 70000;
                reader.skip_bits(count);
                at += count;
            } else if (choice == 1 && !reader.at_end()) {
                // A lookahead must not consume anything, so at stays as it is and the next round's
                // position check would catch a move.
                const std::size_t wanted = random() % BitReader::kLookaheadLimit;
                const auto view = reader.lookahead(wanted);
                // Counted from the byte that holds the current bit: at bit 13 of 64, first_bit is
                // 5 and 7 bytes are left.
                const std::int64_t left = whole_bits / 8 - at / 8;
                ASSERT_EQ(view.first_bit, at % 8);
                if (view.reaches_end) {
                    // A view that reaches the end may be shorter than wanted, but has to hold
                    // everything left.
                    ASSERT_EQ(static_cast<std::int64_t>(view.size), left);
                } else {
                    ASSERT_GE(view.size, wanted);
                    ASSERT_LE(static_cast<std::int64_t>(view.size), left);
                }
                for (std::size_t i = 0; i < view.size; i += 997) ASSERT_EQ(view.bytes[i], bytes[at / 8 + i]);
            } else {
                const int width = static_cast<int>(random() % 33);
                std::uint32_t expected = 0;
                for (int i = 0; i < width; ++i) expected = expected << 1 | bit(at + i);
                ASSERT_EQ(reader.ReadBits(width), expected) << "at bit " << at << " width " << width;
                at += width;
            }
        }
    }
}
