/*
 * Checks what GetAc3Info reports for AC-3 data written to a temporary folder, and the correction
 * step, ac3::corrected_info, on its own. File-based tests build a byte stream, write it and probe
 * it with a record filled beforehand with impossible values; the call then has to return either 1
 * with the expected three numbers or 0 with the record as it was. The random test draws its cases
 * from a seed that can be replayed.
 */
#include <gtest/gtest.h>

#include <random>

#include "ac3/ac3_info.h"
#include "convkit/convkit.h"
#include "support/ac3_fixtures.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/test_seed.h"

using testing_support::BitWriter;
using testing_support::Bytes;
using testing_support::CName;
using testing_support::SyncframeFields;
using testing_support::TempDir;

namespace {

struct Probed {
    int result;
    AC3_INFO info;
};

// Negative, so no real reading can match them, and all different, so that swapped fields show up
// too.
constexpr AC3_INFO kUntouched = {-7, -8, -9};

Probed probe(const std::string& path) {
    Probed p{0, kUntouched};
    p.result = GetAc3Info(CName(path), &p.info);
    return p;
}

Probed probe_bytes(const TempDir& dir, const Bytes& bytes) {
    testing_support::write_file(dir.file("in.ac3"), bytes);
    return probe(dir.file("in.ac3"));
}

void expect_info(const Probed& p, int bitrate, int channels, int samplerate) {
    EXPECT_EQ(p.result, 1);
    EXPECT_EQ(p.info.bitrate, bitrate);
    EXPECT_EQ(p.info.channels, channels);
    EXPECT_EQ(p.info.samplerate, samplerate);
}

void expect_untouched(const Probed& p) {
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(p.info.bitrate, kUntouched.bitrate);
    EXPECT_EQ(p.info.channels, kUntouched.channels);
    EXPECT_EQ(p.info.samplerate, kUntouched.samplerate);
}

}  // namespace

TEST(GetAc3Info, StreamsAndTheirCorrectedValues) {
    TempDir dir;
    for (const auto& c : testing_support::probe_cases()) {
        SCOPED_TRACE(c.name);
        expect_info(probe_bytes(dir, c.stream), c.bitrate, c.channels, c.samplerate);
    }
}

TEST(GetAc3Info, CorrectionsInTheirOrder) {
    // The first three fields are the input, the rest the expected output. The bitrate judged is
    // bytes_per_second * 8 / 1000: 57000 gives 456, above 448, and becomes 192 for 2 channels,
    // while 23875 gives 191, below 192, and becomes 384 for 1 channel.
    struct Case {
        std::uint16_t channels;
        std::uint32_t rate, bytes_per_second;
        int bitrate, corrected_channels, samplerate;
    } cases[] = {
        {2, 48000, 24000, 192, 2, 48000},     // 192 passes
        {2, 48000, 56000, 448, 2, 48000},     // 448 passes
        {2, 48000, 57000, 192, 2, 48000},     // 456: 2 channels read 192
        {4, 48000, 16000, 384, 5, 48000},     // judged on 4 channels: 384, then 5
        {0, 0, 0, 384, 5, 48000},             // no channels, no rate
        {5, 96000, 40000, 320, 5, 48000},     // above 48000
        {1, 44100, 23875, 384, 1, 44100},     // 191 kbit/s, 1 channel: 384
    };
    for (const auto& c : cases) {
        ac3::WAVEFORMATEX format{};
        format.nChannels = c.channels;
        format.nSamplesPerSec = c.rate;
        format.nAvgBytesPerSec = c.bytes_per_second;
        const AC3_INFO info = ac3::corrected_info(format);
        EXPECT_EQ(info.bitrate, c.bitrate) << c.bytes_per_second;
        EXPECT_EQ(info.channels, c.corrected_channels) << c.channels;
        EXPECT_EQ(info.samplerate, c.samplerate) << c.rate;
    }
}

TEST(GetAc3Info, JunkAtOddBitOffsetsIsSkipped) {
    TempDir dir;
    SyncframeFields f;  // 5.1 448k
    for (int junk : {1, 3, 7, 13, 29}) {
        BitWriter out;
        // Walks 0x0B77 from its lowest bit up (1, 1, 1, 0, ...), starting again after 16 bits, so
        // the junk is not plain zeros; its length is odd each time, so the frames start inside a
        // byte.
        for (int i = 0; i < junk; ++i) out.put(0x0B77 >> (i % 16), 1);
        for (int i = 0; i < 3; ++i) testing_support::put_syncframe(out, f);
        expect_info(probe_bytes(dir, out.bytes()), 448, 5, 48000);
    }
}

TEST(GetAc3Info, TheThirdSyncframeIsTheOneParsed) {
    TempDir dir;
    // A changing stream tells which frame was read: 2/0, 2/0, then 3/0.
    SyncframeFields stereo;
    stereo.acmod = 2;
    stereo.lfeon = 0;
    // Only acmod differs, so a channel count of 3 can come from this frame alone; reading the
    // first, second or fourth would give 2.
    SyncframeFields three = stereo;
    three.acmod = 3;
    BitWriter out;
    testing_support::put_syncframe(out, stereo);
    testing_support::put_syncframe(out, stereo);
    testing_support::put_syncframe(out, three);
    testing_support::put_syncframe(out, stereo);
    expect_info(probe_bytes(dir, out.bytes()), 448, 3, 48000);
}

TEST(GetAc3Info, AdditionalBitStreamInformationOf64BytesInDualMono) {
    TempDir dir;
    SyncframeFields f;
    // The field holds the length less one, so 63 stands for 64 bytes. acmod 0 is two separate mono
    // channels, hence the 2 expected below.
    f.addbsil = 63;
    f.acmod = 0;
    expect_info(probe_bytes(dir, testing_support::ac3_stream(f, 3)), 448, 2, 48000);
}

TEST(GetAc3Info, NoStreamLeavesInfoUntouched) {
    TempDir dir;
    for (const auto& c : testing_support::no_stream_cases()) {
        SCOPED_TRACE(c.name);
        expect_untouched(probe_bytes(dir, c.bytes));
    }
    SCOPED_TRACE("cannot be opened");
    expect_untouched(probe(dir.file("absent.ac3")));
    expect_untouched(probe(dir.path().string()));  // a folder
}

// A third syncframe that the file's end cuts short is no stream's (the
// last bytes of any data can hold three sync words), down to its last word,
// which may lie in the 1 to 3 bytes past the last whole 32-bit word.
TEST(GetAc3Info, AThirdSyncframeCutShortIsNoStream) {
    TempDir dir;
    SyncframeFields f;  // 1792 bytes a frame
    const Bytes stream = testing_support::ac3_stream(f, 3);
    // Of 5376 bytes the cuts leave 3588 (two frames and the first 4 bytes of the third), 5374 and
    // 5372. The middle one ends 2 bytes past a 32-bit word edge, the last one exactly on an edge.
    for (std::size_t cut : {std::size_t{2 * 1792 + 4}, stream.size() - 2, stream.size() - 4}) {
        SCOPED_TRACE(cut);
        expect_untouched(probe_bytes(dir, Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut))));
    }
    for (std::size_t extra : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(extra);
        Bytes whole = stream;
        whole.insert(whole.end(), extra, 0);
        expect_info(probe_bytes(dir, whole), 448, 5, 48000);
    }
    // Two bytes before the stream leave its last word past the last whole
    // 32-bit word: never delivered, yet in the file.
    Bytes shifted(2, 0);
    shifted.insert(shifted.end(), stream.begin(), stream.end());
    expect_info(probe_bytes(dir, shifted), 448, 5, 48000);
    // Three sync words in the last 18 bytes of other data.
    Bytes tail(5002, 0x5A);
    // The fifth byte, 0, is the code for a 64-word frame at 48 kHz, so the third header, at byte
    // 5014, announces 128 bytes where 6 are left.
    for (int i = 0; i < 3; ++i) tail.insert(tail.end(), {0x0B, 0x77, 0x00, 0x00, 0x00, 0x40});
    expect_untouched(probe_bytes(dir, tail));
}

// Any bytes give one of the documented results; the sanitizer builds watch
// the reads.
TEST(GetAc3Info, RandomAndTruncatedInputs) {
    TempDir dir;
    const unsigned seed = testing_support::test_seed();
    SCOPED_TRACE(testing_support::seed_trace(seed));
    std::mt19937 random(seed);
    SyncframeFields f;
    const Bytes clean = testing_support::ac3_stream(f, 4);
    for (int round = 0; round < 200; ++round) {
        Bytes bytes = clean;
        bytes.resize(random() % (clean.size() + 1));
        // Overwrites up to 19 bytes; the empty check keeps the modulo below from dividing by zero
        // when the cut left nothing.
        for (int flips = random() % 20; flips > 0 && !bytes.empty(); --flips)
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        const Probed p = probe_bytes(dir, bytes);
        if (p.result == 0) {
            expect_untouched(p);
            continue;
        }
        ASSERT_EQ(p.result, 1);
        // Damaged headers still pass through the correction, which replaces bitrates outside 192
        // to 448 and turns 4 channels into 5, so neither may appear here.
        EXPECT_GE(p.info.bitrate, 192);
        EXPECT_LE(p.info.bitrate, 448);
        EXPECT_TRUE(p.info.channels >= 1 && p.info.channels <= 5 && p.info.channels != 4) << p.info.channels;
        EXPECT_TRUE(p.info.samplerate == 48000 || p.info.samplerate == 44100 || p.info.samplerate == 32000);
    }
}
