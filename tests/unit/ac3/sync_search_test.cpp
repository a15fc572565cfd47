// The library's byte-at-a-time sync search against the literal bit-at-a-time
// one (support/ac3_bitwise_search), on crafted and random inputs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <thread>

#include "ac3/bit_reader.h"
#include "ac3/sync_search.h"
#include "support/ac3_bitwise_search.h"
#include "support/ac3_fixtures.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/test_seed.h"

using testing_support::BitWriter;
using testing_support::Bytes;
using testing_support::SyncframeFields;
using testing_support::TempDir;

namespace {

constexpr std::uint32_t kPattern = 0x0B77;

// Every search of both until the first failure: same sync words, same
// reader state after each. Returns the positions found.
using Queries = testing_support::BitwiseSyncSearch::PositionQueries;

std::vector<std::int64_t> expect_same_searches(const std::string& path, Queries queries = Queries::every_step,
                                               int most = 64) {
    std::vector<std::int64_t> found;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ac3::BitReader fast(file);
    testing_support::BitwiseSyncSearch reference(path, queries);
    for (int i = 0; i < most; ++i) {
        const std::int64_t slow_at = reference.next();
        const std::int64_t fast_at = ac3::find_sync_word(fast) ? fast.position() - 16 : -1;
        EXPECT_EQ(fast_at, slow_at) << "search " << i;
        if (fast_at != slow_at || fast_at < 0) break;
        EXPECT_EQ(fast.position(), reference.consumed());
        EXPECT_EQ(fast.at_end(), reference.reader().at_end());
        EXPECT_EQ(fast.bits_read(), 16);
        found.push_back(fast_at);
    }
    std::fclose(file);
    return found;
}

SyncframeFields small_frame() {  // 64 words at 48 kHz, 32 kbit/s
    SyncframeFields f;
    f.frmsizecod = 0;
    return f;
}

}  // namespace

TEST(SyncSearch, SyncframesAfterJunkOfEveryBitLength) {
    TempDir dir;
    for (int junk = 0; junk <= 70; ++junk) {
        BitWriter out;
        for (int i = 0; i < junk; ++i) out.put(i % 3 == 0, 1);
        for (int i = 0; i < 4; ++i) testing_support::put_syncframe(out, small_frame());
        testing_support::write_file(dir.file("s"), out.bytes());
        const auto found = expect_same_searches(dir.file("s"));
        // The last frame ends 0 to 7 bits into a byte, so it may lose its
        // last word; its sync word is seen all the same.
        ASSERT_EQ(found.size(), 4u) << "junk bits " << junk;
        EXPECT_EQ(found[0], junk);
        EXPECT_EQ(found[3], junk + 3 * 64 * 16);
    }
}

TEST(SyncSearch, PatternsThatOpenNoSyncframeAreSkipped) {
    TempDir dir;
    struct Case {
        const char* name;
        unsigned fscod, frmsizecod;
    } cases[] = {
        {"reserved fscod", 3, 0},
        {"reserved frmsizecod", 0, 38},
        {"frmsizecod 63", 1, 63},
        {"real header, no sync word a frame later", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A lone pattern with this header, then a clean stream 100 bytes on.
        BitWriter out;
        out.put(kPattern, 16);
        out.put(0, 16);
        out.put(c.fscod, 2);
        out.put(c.frmsizecod, 6);
        while (out.bit_count() < 800) out.put(0, 1);
        for (int i = 0; i < 3; ++i) testing_support::put_syncframe(out, small_frame());
        testing_support::write_file(dir.file("s"), out.bytes());
        const auto found = expect_same_searches(dir.file("s"));
        // A real header still needs the next sync word a frame later, and
        // 800 bits on there is none: no lone pattern counts.
        ASSERT_EQ(found.size(), 3u);
        EXPECT_EQ(found[0], 800);
    }
}

TEST(SyncSearch, APatternInsideAFrameDoesNotCount) {
    TempDir dir;
    // A 0x0B77 inside the first frame's data, on an odd bit offset.
    BitWriter out;
    for (int i = 0; i < 3; ++i) testing_support::put_syncframe(out, small_frame());
    Bytes bytes = out.bytes();
    bytes[40] = 0x05;  // 0000 0101 1011 1011 1 at bit 321 reads 0x0B77
    bytes[41] = 0xBB;
    bytes[42] = 0x80;
    testing_support::write_file(dir.file("s"), bytes);
    const auto found = expect_same_searches(dir.file("s"));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[1], 1024);
}

TEST(SyncSearch, EndOfInputCases) {
    TempDir dir;
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t found;
    } cases[] = {
        // A pattern completed by the last delivered bit counts only when the
        // search reaches it within 32 single steps.
        {"last bits, 16 steps", {0, 0, 0x0B, 0x77}, 1},
        {"last bits, 48 steps", {0, 0, 0, 0, 0, 0, 0x0B, 0x77}, 0},
        {"first and last", {0x0B, 0x77, 0, 0, 0, 0, 0x0B, 0x77}, 2},
        {"48 steps, not last", {0x0B, 0x77, 0, 0, 0, 0, 0, 0, 0x0B, 0x77, 0, 0}, 2},
        // Bytes past the last whole word are never seen.
        {"in the trailing bytes", {0, 0, 0, 0, 0x0B, 0x77}, 0},
        {"second in the tail", {0x0B, 0x77, 0, 0, 0, 0x0B, 0x77}, 1},
        {"three bytes", {0x0B, 0x77, 0}, 0},
    };
    for (const auto& c : cases) {
        testing_support::write_file(dir.file("s"), c.bytes);
        EXPECT_EQ(expect_same_searches(dir.file("s")).size(), c.found) << c.name;
    }
}

TEST(SyncSearch, DenseAndSplitPatternsAtEveryBitOffset) {
    TempDir dir;
    for (int offset = 0; offset < 32; ++offset) {
        // Patterns back to back (each "frame" ends with the file), then ones
        // that straddle 32-bit word edges, and a file length that is not a
        // multiple of 4.
        BitWriter out;
        out.put(0, offset);
        for (int i = 0; i < 6; ++i) out.put(kPattern, 16);
        out.put(0, 29);
        out.put(kPattern, 16);
        Bytes bytes = out.bytes();
        bytes.push_back(0x0B);
        testing_support::write_file(dir.file("s"), bytes);
        expect_same_searches(dir.file("s"));
    }
}

TEST(SyncSearch, RandomStreamsOfFramesJunkAndPatterns) {
    TempDir dir;
    const unsigned seed = testing_support::test_seed();
    SCOPED_TRACE(testing_support::seed_trace(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 150; ++round) {
        BitWriter out;
        const int pieces = 1 + static_cast<int>(random() % 8);
        for (int p = 0; p < pieces; ++p) {
            switch (random() % 4) {
                case 0: {  // junk, sometimes holding patterns
                    const int bits = static_cast<int>(random() % 3000);
                    for (int i = 0; i < bits; ++i) {
                        if (random() % 200 == 0) out.put(kPattern, 16);
                        out.put(random() & 1, 1);
                    }
                    break;
                }
                case 1:
                case 2: {  // a run of frames, any header, sometimes reserved codes
                    SyncframeFields f;
                    f.fscod = random() % 4;
                    f.frmsizecod = random() % 40;
                    f.acmod = random() % 8;
                    f.addbsil = random() % 3 == 0 ? static_cast<int>(random() % 64) : -1;
                    const int frames = 1 + static_cast<int>(random() % 4);
                    for (int i = 0; i < frames; ++i) testing_support::put_syncframe(out, f);
                    break;
                }
                default:  // a bare pattern with a random header
                    out.put(kPattern, 16);
                    out.put(static_cast<std::uint32_t>(random()), 24);
            }
        }
        Bytes bytes = out.bytes();
        bytes.resize(bytes.size() - random() % (bytes.size() / 4 + 1));  // cut anywhere
        testing_support::write_file(dir.file("r"), bytes);
        SCOPED_TRACE("round " + std::to_string(round));
        expect_same_searches(dir.file("r"));
    }
}

// Inputs longer than the search's read-ahead: runs of syncframes of every
// size between gaps of junk.
TEST(SyncSearch, LongInputsAcrossTheReadAhead) {
    TempDir dir;
    const unsigned seed = testing_support::test_seed();
    SCOPED_TRACE(testing_support::seed_trace(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 4; ++round) {
        const std::uint64_t bits = 8ull * (ac3::BitReader::kLookaheadLimit * 2 + random() % 100000);
        BitWriter out;
        while (out.bit_count() < bits) {
            const int gap = static_cast<int>(random() % 3000);
            for (int i = 0; i < gap; ++i) out.put(random() % 0x0B, 8);  // never inside a pattern
            out.put(0, static_cast<int>(random() % 8));
            SyncframeFields f = small_frame();
            f.frmsizecod = random() % 38;
            f.fscod = random() % 3;
            const int frames = 2 + static_cast<int>(random() % 3);
            for (int i = 0; i < frames; ++i) testing_support::put_syncframe(out, f);
        }
        testing_support::write_file(dir.file("long"), out.bytes());
        SCOPED_TRACE("round " + std::to_string(round));
        const auto found = expect_same_searches(dir.file("long"), Queries::once_per_search, 100000);
        EXPECT_GT(found.size(), 50u);
    }
}

// The longest syncframes (3840 bytes) after junk that ends anywhere around
// the end of the search's first view, so that the frame, or the sync word
// that confirms it, lies across the place where the search moves on.
TEST(SyncSearch, LongestFramesWhereTheViewMovesOn) {
    TempDir dir;
    SyncframeFields longest;
    longest.fscod = 2;
    longest.frmsizecod = 37;
    const Bytes frames = testing_support::ac3_stream(longest, 3);
    const std::size_t window = ac3::BitReader::kLookaheadLimit;
    for (std::size_t junk = window - 4000; junk < window + 16000; junk += 197) {
        Bytes bytes(junk, 0x05);
        bytes.insert(bytes.end(), frames.begin(), frames.end());
        testing_support::write_file(dir.file("s"), bytes);
        const auto found = expect_same_searches(dir.file("s"), Queries::once_per_search);
        ASSERT_EQ(found.size(), 3u) << "junk " << junk;
        EXPECT_EQ(found[0], static_cast<std::int64_t>(junk * 8));
    }
}

// Past its 32nd single step a search asks the stream for its position; a
// pipe cannot tell it, so there a search ends unless its sync word comes
// within 32 steps: a clean stream gives its first sync word, not the second.
TEST(SyncSearch, APipeEndsEverySearchThatGoesPast32Steps) {
    const Bytes bytes = testing_support::ac3_stream(small_frame(), 3);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([&] {
        const ssize_t written = write(fds[1], bytes.data(), bytes.size());
        (void)written;
        close(fds[1]);
    });
    std::FILE* file = fdopen(fds[0], "rb");
    {
        ac3::BitReader reader(file);
        EXPECT_TRUE(ac3::find_sync_word(reader));
        EXPECT_EQ(reader.position(), 16);
        EXPECT_FALSE(ac3::find_sync_word(reader));
    }
    writer.join();
    std::fclose(file);
}

// A stream holds a sync word every 3840 bytes at most: a search gives up
// once the next would begin more than 4 MiB on, so that a device without an
// end (/dev/zero) is not searched for ever.
TEST(SyncSearch, ASearchGivesUpPastItsBound) {
    TempDir dir;
    const Bytes frames = testing_support::ac3_stream(small_frame(), 3);
    for (std::int64_t junk : {ac3::kSearchLimitBytes - 1, ac3::kSearchLimitBytes, ac3::kSearchLimitBytes + 1}) {
        SCOPED_TRACE(junk);
        Bytes bytes(static_cast<std::size_t>(junk), 0);
        bytes.insert(bytes.end(), frames.begin(), frames.end());
        testing_support::write_file(dir.file("s"), bytes);
        const auto found = expect_same_searches(dir.file("s"), Queries::once_per_search);
        if (junk <= ac3::kSearchLimitBytes) {
            ASSERT_EQ(found.size(), 3u);
            EXPECT_EQ(found[0], junk * 8);
        } else {
            EXPECT_TRUE(found.empty());
        }
    }
    // The bound holds for each search: of three frames before the gap the
    // last opens none (no sync word follows it), so two are found, and the
    // next lies too far behind them.
    Bytes two_then_far = testing_support::ac3_stream(small_frame(), 3);
    two_then_far.resize(two_then_far.size() + static_cast<std::size_t>(ac3::kSearchLimitBytes) + 2, 0);
    two_then_far.insert(two_then_far.end(), frames.begin(), frames.end());
    testing_support::write_file(dir.file("far"), two_then_far);
    EXPECT_EQ(expect_same_searches(dir.file("far"), Queries::once_per_search).size(), 2u);
}
