#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "ac3/add_wave_header.h"
#include "ac3/wave_header.h"
#include "convkit/convkit.h"
#include "support/ac3_fixtures.h"
#include "support/files.h"
#include "support/temp_dir.h"

using testing_support::Bytes;
using testing_support::CName;
using testing_support::le16_at;
using testing_support::le32_at;
using testing_support::SyncframeFields;
using testing_support::TempDir;

namespace {

void wrap(const std::string& source, const std::string& output, AC3_INFO* info) {
    AddWaveHeaderToAc3(CName(source), CName(output), info);
}

// The wave must hold at least 48 bytes, or the start iterator would lie past the end; callers
// check the size first.
Bytes with_header_removed(const Bytes& wave) { return Bytes(wave.begin() + 48, wave.end()); }

}  // namespace

// The format chunk is 18 bytes from offset 20, so "data" stands at 38 and its size at 42. The two
// zero bytes at 46 count as data: 1000 + 2 = 0x3EA. The RIFF size leaves out its own first 8
// bytes: 1000 + 48 - 8 = 0x410.
TEST(WaveHeader, FieldsByteForByte) {
    const auto h = ac3::wave_header(1000, 6, 448);
    const Bytes expected = {
        'R', 'I', 'F', 'F', 0x10, 0x04, 0, 0,  'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
        18,  0,   0,   0,   0x00, 0x20, 6, 0,  0x80, 0xBB, 0, 0,  0xC0, 0xDA, 0, 0,  // 48000, 56000
        16,  0,   0,   0,   0,    0,    'd', 'a', 't', 'a', 0xEA, 0x03, 0, 0,   0,   0,
    };
    EXPECT_EQ(Bytes(h.begin(), h.end()), expected);
}

// The RIFF size, length + 40, reaches the 32-bit limit before the data size, length + 2. At
// 0xFFFFFFFF - 40 it is exactly 0xFFFFFFFF and the data size is still real; one byte more and both
// fields turn to 0xFFFFFFFF, though the data size alone would still fit. The byte rate divides
// before it multiplies: 100 / 8 = 12, times 1000 is 12000, and a rate of 7 gives 0.
TEST(WaveHeader, SizesAndRatesAtTheirLimits) {
    struct Case {
        std::int64_t length;
        std::int32_t channels, bitrate;
        std::uint32_t riff, data, bytes_per_second;
        std::uint16_t n_channels;
    } cases[] = {
        {0, 2, 192, 40, 2, 24000, 2},
        {5, 0x10005, 100, 45, 7, 12000, 5},               // 100 / 8 truncates; low 16 bits of channels
        {-1, 5, 384, 0xFFFFFFFF, 0xFFFFFFFF, 48000, 5},   // length unknown
        {0x7FFFFFFF, 5, 7, 0x80000027, 0x80000001, 0, 5},  // past the signed range still fits
        {0xFFFFFFFFll - 40, 5, 448, 0xFFFFFFFF, 0xFFFFFFFFu - 38, 56000, 5},
        {0xFFFFFFFFll - 39, 5, 448, 0xFFFFFFFF, 0xFFFFFFFF, 56000, 5},  // would wrap to 0
        {0x140000000ll, 5, 448, 0xFFFFFFFF, 0xFFFFFFFF, 56000, 5},
        {10, 2, -100, 50, 12, static_cast<std::uint32_t>(-12000), 2},
    };
    for (const auto& c : cases) {
        const auto h = ac3::wave_header(c.length, c.channels, c.bitrate);
        const Bytes b(h.begin(), h.end());
        EXPECT_EQ(le32_at(b, 4), c.riff) << c.length;
        EXPECT_EQ(le32_at(b, 42), c.data) << c.length;
        EXPECT_EQ(le32_at(b, 28), c.bytes_per_second) << c.bitrate;
        EXPECT_EQ(le16_at(b, 22), c.n_channels) << c.channels;
        EXPECT_EQ(le32_at(b, 24), 48000u);
    }
}

TEST(AddWaveHeaderToAc3, CopiesTheSourceBehindTheHeader) {
    TempDir dir;
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{1 << 20}, std::size_t{(1 << 20) * 2 + 7}}) {
        Bytes source(length);
        // i * 7 alone would repeat every 256 bytes. Adding i / 251 makes neighbouring 256-byte
        // blocks differ, so a copy that is off by one such block is noticed.
        for (std::size_t i = 0; i < length; ++i) source[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        testing_support::write_file(dir.file("in"), source);
        AC3_INFO info = {448, 6, 44100};
        wrap(dir.file("in"), dir.file("out.wav"), &info);
        const Bytes out = testing_support::read_file(dir.file("out.wav"));
        ASSERT_EQ(out.size(), length + 48);
        EXPECT_EQ(le32_at(out, 4), length + 40);
        EXPECT_EQ(le32_at(out, 42), length + 2);
        EXPECT_EQ(le16_at(out, 22), 6);
        EXPECT_EQ(le32_at(out, 24), 48000u);  // whatever the record says
        EXPECT_EQ(le32_at(out, 28), 56000u);
        EXPECT_TRUE(with_header_removed(out) == source) << length;
    }
}

TEST(AddWaveHeaderToAc3, ProbesWhenGivenNoRecord) {
    TempDir dir;
    SyncframeFields f;  // 5.1 448k
    testing_support::write_file(dir.file("in.ac3"), testing_support::ac3_stream(f, 4));
    testing_support::write_file(dir.file("junk"), Bytes(1000, 0x11));
    wrap(dir.file("in.ac3"), dir.file("a.wav"), nullptr);
    wrap(dir.file("junk"), dir.file("b.wav"), nullptr);
    const Bytes a = testing_support::read_file(dir.file("a.wav"));
    // The probe gives 5 channels for this 5.1 stream, while a caller's record that says 6 is
    // written as 6, as in the test above.
    EXPECT_EQ(le16_at(a, 22), 5);
    EXPECT_EQ(le32_at(a, 28), 56000u);
    // No stream: still wrapped, with zeros from the untouched record.
    const Bytes b = testing_support::read_file(dir.file("b.wav"));
    ASSERT_EQ(b.size(), 1048u);
    EXPECT_EQ(le16_at(b, 22), 0);
    EXPECT_EQ(le32_at(b, 28), 0u);
}

TEST(AddWaveHeaderToAc3, ReplacesAnExistingOutput) {
    TempDir dir;
    testing_support::write_file(dir.file("in"), Bytes(10, 1));
    testing_support::write_file(dir.file("out.wav"), Bytes(5000, 2));
    AC3_INFO info = {384, 2, 48000};
    wrap(dir.file("in"), dir.file("out.wav"), &info);
    // 10 + 48 bytes: nothing of the longer old file remains behind the new content.
    EXPECT_EQ(testing_support::read_file(dir.file("out.wav")).size(), 58u);
}

TEST(AddWaveHeaderToAc3, WritesNothingWhenItCannotWork) {
    TempDir dir;
    const Bytes source(3000, 0x42);
    testing_support::write_file(dir.file("in"), source);
    std::filesystem::create_directory(dir.file("sub"));
    // A hard link has a path of its own that resolves to no other, so comparing resolved paths
    // would not reveal that it is the same file.
    std::filesystem::create_hard_link(dir.file("in"), dir.file("sub/hard"));
    std::filesystem::create_symlink(dir.file("in"), dir.file("soft"));
    AC3_INFO info = {384, 2, 48000};

    wrap(dir.file("absent"), dir.file("out1"), &info);
    wrap(dir.file("absent"), dir.file("out2"), nullptr);
    EXPECT_FALSE(testing_support::file_exists(dir.file("out1"))) << "missing source";
    EXPECT_FALSE(testing_support::file_exists(dir.file("out2"))) << "missing source, probed";

    wrap(dir.file("in"), dir.file("no/such/folder/out"), &info);
    EXPECT_FALSE(testing_support::file_exists(dir.file("no")));

    // The source under its own name, another spelling, a hard link and a
    // symbolic link: truncating any of them would lose the source.
    for (const std::string& same : {dir.file("in"), dir.file("sub/../in"), dir.file("sub/hard"), dir.file("soft")}) {
        wrap(dir.file("in"), same, &info);
        // Without a record the source is also probed before the copy, so the same-file rule has to
        // hold on that path too.
        wrap(dir.file("in"), same, nullptr);
        EXPECT_TRUE(testing_support::read_file(dir.file("in")) == source) << same;
    }
}

// A write that fails half way (a 1 MiB file size limit, a full device):
// no output is left under the name, and a file that was there keeps what it
// held; a device stays.
TEST(AddWaveHeaderToAc3, FailedWritesLeaveNoHalfFile) {
    TempDir dir;
    testing_support::write_file(dir.file("in"), Bytes(3 << 20, 0x42));
    testing_support::write_file(dir.file("kept.wav"), std::string("keep"));
    AC3_INFO info = {384, 2, 48000};
    // EXPECT_EXIT runs this in a child process, so the lowered limit and the ignored signal do not
    // reach the other tests. The 3 MiB source makes each copy fail after part of it may already
    // have been written.
    auto wrap_with_a_1MiB_file_size_limit = [&] {
        // By default SIGXFSZ ends the process; ignored, it lets the write return an error that the
        // wrapper has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 1 << 20;  // writes past 1 MiB fail
        setrlimit(RLIMIT_FSIZE, &limit);
        wrap(dir.file("in"), dir.file("out.wav"), &info);
        wrap(dir.file("in"), dir.file("kept.wav"), &info);
        const bool kept = testing_support::read_file(dir.file("kept.wav")) == Bytes{'k', 'e', 'e', 'p'};
        // The exit code is the one result the parent sees: 0 needs both no out.wav and an
        // unchanged kept.wav.
        std::_Exit(!testing_support::file_exists(dir.file("out.wav")) && kept ? 0 : 1);
    };
    EXPECT_EXIT(wrap_with_a_1MiB_file_size_limit(), ::testing::ExitedWithCode(0), "");
    // The child worked in the same folder, so its leftovers would show here; the two entries are
    // "in" and "kept.wav".
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "no temporary file left";
    if (testing_support::file_exists("/dev/full")) {
        wrap(dir.file("in"), "/dev/full", &info);
        EXPECT_TRUE(testing_support::file_exists("/dev/full"));
    }
}

// A source past 4 GiB (sparse: it costs no disk) gets the "unknown size"
// marks; the output is a pipe that takes the header and then closes, so the
// 5 GiB are never written.
TEST(AddWaveHeaderToAc3, SourcePast4GiBGetsUnknownSizes) {
    TempDir dir;
    const std::string source = dir.file("big.ac3"), pipe = dir.file("pipe");
    testing_support::write_sparse_file(source, testing_support::ac3_stream(SyncframeFields{}, 4), 0x140000000ull);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    Bytes header(48);
    // Opening a pipe blocks until its other end is opened too, so the reader needs its own thread.
    std::thread reader([&] {
        std::FILE* in = std::fopen(pipe.c_str(), "rb");
        if (in == nullptr) return;
        const std::size_t got = std::fread(header.data(), 1, header.size(), in);
        // A short read shrinks the vector, so the size check after the join catches it.
        header.resize(got);
        std::fclose(in);
    });
    // Once the reader closes, the next write raises SIGPIPE, which would end the test program;
    // ignored, it becomes a failed write that stops the copy.
    const auto old_handler = std::signal(SIGPIPE, SIG_IGN);
    wrap(source, pipe, nullptr);
    std::signal(SIGPIPE, old_handler);
    // The reader fills header, so the checks must wait for this join.
    reader.join();
    ASSERT_EQ(header.size(), 48u);
    EXPECT_EQ(le32_at(header, 4), 0xFFFFFFFFu);
    EXPECT_EQ(le32_at(header, 42), 0xFFFFFFFFu);
    EXPECT_EQ(le16_at(header, 22), 5);
    EXPECT_EQ(le32_at(header, 28), 56000u);
    EXPECT_TRUE(testing_support::file_exists(pipe));  // not ours to remove
}

// A source that another program shortens while it is copied: the header
// states the length it had, so the wrap fails rather than hand over a file
// whose sizes lie. The output is a FIFO that the test reads, so that the
// source is shortened at a known moment: once the header has come through,
// while the wrapper waits with its first block to write.
TEST(AddWaveHeaderToAc3, ASourceShortenedDuringTheCopyFails) {
    TempDir dir;
    const std::string source = dir.file("in.ac3"), pipe = dir.file("pipe");
    testing_support::write_file(source, Bytes(8 << 20, 0x42));
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::size_t received = 0;
    std::thread reader([&] {
        std::FILE* in = std::fopen(pipe.c_str(), "rb");
        if (in == nullptr) return;
        std::vector<char> block(48);
        received = std::fread(block.data(), 1, block.size(), in);
        truncate(source.c_str(), 512 << 10);
        block.resize(1 << 16);
        for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), in)) > 0;) received += got;
        std::fclose(in);
    });
    const AC3_INFO info = {384, 2, 48000};
    const ac3::WrapResult result = ac3::add_wave_header(source.c_str(), pipe.c_str(), &info);
    reader.join();
    EXPECT_EQ(result.outcome, ac3::WrapOutcome::source_changed);
    EXPECT_LT(received, std::size_t{8 << 20});
}

// The watch hears of each MiB copied, up to the whole source; told to stop
// at the second step, the wrap leaves the output it would replace as it was.
TEST(AddWaveHeaderToAc3, TheWatchSeesEachBlockAndStopsTheWrap) {
    TempDir dir;
    const std::string source = dir.file("in.ac3"), output = dir.file("out.wav");
    testing_support::write_file(source, Bytes((5 << 20) / 2, 0x42));
    const AC3_INFO info = {384, 2, 48000};
    struct Seen {
        std::vector<std::int64_t> done;
        std::int64_t total = -1;
        std::size_t stop_at = 0;
    } seen;
    const ac3::WrapWatch watch{[](void* user, std::int64_t done, std::int64_t total) {
                                   Seen& s = *static_cast<Seen*>(user);
                                   s.done.push_back(done);
                                   s.total = total;
                                   return s.stop_at == 0 || s.done.size() < s.stop_at;
                               },
                               &seen};
    ASSERT_EQ(ac3::add_wave_header(source.c_str(), output.c_str(), &info, &watch).outcome,
              ac3::WrapOutcome::written);
    EXPECT_EQ(seen.done, (std::vector<std::int64_t>{0, 1 << 20, 2 << 20, (5 << 20) / 2}));
    EXPECT_EQ(seen.total, (5 << 20) / 2);

    testing_support::write_file(output, Bytes(7, 0x11));
    seen = Seen{};
    seen.stop_at = 2;
    EXPECT_EQ(ac3::add_wave_header(source.c_str(), output.c_str(), &info, &watch).outcome,
              ac3::WrapOutcome::cancelled);
    EXPECT_EQ(testing_support::read_file(output), Bytes(7, 0x11));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}
