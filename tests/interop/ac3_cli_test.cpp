// The convkit tool's AC-3 commands, run as a user runs them; ffprobe reads
// what ac3-to-wav writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>

#include "support/ac3_fixtures.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::Bytes;
using testing_support::run_tool;
using testing_support::TempDir;

TEST(Ac3Cli, InfoAndWrap) {
    TempDir dir;
    const std::string source = dir.file("in.ac3"), wav = dir.file("out.wav");
    const Bytes stream = testing_support::ac3_stream(testing_support::SyncframeFields{}, 6);  // 5.1 448k
    testing_support::write_file(source, stream);

    auto r = run_tool({CONVKIT_TOOL, "--json", "ac3-info", source});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.out.find("\"bitrate_kbps\": 448, \"channels\": 5, \"samplerate_hz\": 48000"), std::string::npos)
        << r.out;

    r = run_tool({CONVKIT_TOOL, "ac3-to-wav", source, wav, "--bitrate", "384", "--channels", "6"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("input: " + source + "\noutput: " + wav + "\nchannels: 6\n", 0), 0u) << r.out;
    const Bytes out = testing_support::read_file(wav);
    ASSERT_EQ(out.size(), stream.size() + 48);
    EXPECT_EQ(testing_support::le16_at(out, 22), 6);
    EXPECT_EQ(testing_support::le32_at(out, 28), 48000u);
    if (testing_support::tool_available("ffprobe")) {
        r = run_tool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", wav});
        EXPECT_EQ(r.out, "ac3\n");
    }
}

TEST(Ac3Cli, FailuresAndBadUsage) {
    TempDir dir;
    const std::string source = dir.file("in.ac3");
    const Bytes stream = testing_support::ac3_stream(testing_support::SyncframeFields{}, 4);
    testing_support::write_file(source, stream);
    testing_support::write_file(dir.file("text"), std::string("no stream here\n"));
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"ac3-info", dir.file("absent")}, 1},
        {{"ac3-info", dir.file("text")}, 1},
        {{"ac3-to-wav", source, source}, 1},
        {{"ac3-to-wav", source, dir.file("./in.ac3")}, 1},
        {{"ac3-to-wav", dir.file("absent"), dir.file("o.wav")}, 1},
        {{"ac3-to-wav", source, dir.file("no/folder/o.wav")}, 1},
        {{"ac3-to-wav", source, dir.file("o.wav"), "--bitrate", "448"}, 2},
        {{"ac3-to-wav", source, dir.file("o.wav"), "--bitrate", "x", "--channels", "2"}, 2},
        {{"ac3-info"}, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {CONVKIT_TOOL};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = run_tool(argv);
        EXPECT_EQ(r.exit_status, c.status) << c.args[0] << " " << (c.args.size() > 2 ? c.args[2] : "") << ": " << r.err;
    }
    EXPECT_TRUE(testing_support::read_file(source) == stream);
    EXPECT_FALSE(testing_support::file_exists(dir.file("o.wav")));
}

// The outcome is the library's, not read back from OUTPUT: a device takes
// the bytes and keeps none of them.
TEST(Ac3Cli, WrapIntoADevice) {
    TempDir dir;
    const std::string source = dir.file("in.ac3");
    const Bytes stream = testing_support::ac3_stream(testing_support::SyncframeFields{}, 4);
    testing_support::write_file(source, stream);
    const auto r = run_tool({CONVKIT_TOOL, "ac3-to-wav", source, "/dev/null"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // The data chunk also holds the two zero bytes that open it.
    EXPECT_NE(r.out.find("data_size_bytes: " + std::to_string(stream.size() + 2) + "\n"), std::string::npos) << r.out;
}

// A wrap over an earlier one that cannot be written must fail, not pass the
// old file off as this call's result.
TEST(Ac3Cli, OutputThatCannotBeWrittenFails) {
    TempDir dir;
    const std::string source = dir.file("in.ac3"), wav = dir.file("out.wav");
    testing_support::write_file(source, testing_support::ac3_stream(testing_support::SyncframeFields{}, 4));
    auto r = run_tool({CONVKIT_TOOL, "ac3-to-wav", source, wav});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const Bytes before = testing_support::read_file(wav);
    ASSERT_EQ(chmod(wav.c_str(), 0444), 0);
    // Root writes through file modes; the immutable attribute stops it too.
    bool immutable = false;
    if (std::FILE* probe = std::fopen(wav.c_str(), "r+b")) {
        std::fclose(probe);
        immutable = testing_support::tool_available("chattr") && run_tool({"chattr", "+i", wav}).exit_status == 0;
        if (!immutable) GTEST_SKIP() << "no way here to make a file unwritable";
    }
    r = run_tool({CONVKIT_TOOL, "ac3-to-wav", source, wav, "--bitrate", "192", "--channels", "2"});
    if (immutable) run_tool({"chattr", "-i", wav});
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    EXPECT_TRUE(testing_support::read_file(wav) == before);
}

// A full disk is named as the cause: a device node of the full device
// (1, 7) takes nothing and answers ENOSPC, as a file system without room does.
TEST(Ac3Cli, AFullDiskIsNamedAsTheCause) {
    TempDir dir;
    const std::string source = dir.file("in.ac3"), full = dir.file("full");
    testing_support::write_file(source, testing_support::ac3_stream(testing_support::SyncframeFields{}, 4));
    if (mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) GTEST_SKIP() << "no device node can be made here";
    const auto r = run_tool({CONVKIT_TOOL, "ac3-to-wav", source, full});
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_EQ(r.err, "convkit ac3-to-wav: cannot write '" + full + "': No space left on device\n");
}

namespace {

// E-AC-3 syncframes (A/52 Annex E) of 2/0 audio at 48 kHz, six blocks each:
// sync word, strmtyp 0, substreamid 0, frmsiz, fscod 0, numblkscod 3,
// acmod 2, lfeon 0, bsid 16, then zeros up to the frame's (frmsiz + 1) words.
Bytes eac3_stream(int count) {
    testing_support::BitWriter out;
    const unsigned frmsiz = 383;  // 768 bytes: 192 kbit/s at 48 kHz
    for (int i = 0; i < count; ++i) {
        out.put(0x0B77, 16);
        out.put(0, 2);
        out.put(0, 3);
        out.put(frmsiz, 11);
        out.put(0, 2);
        out.put(3, 2);
        out.put(2, 3);
        out.put(0, 1);
        out.put(16, 5);
        while (out.bit_count() % ((frmsiz + 1) * 16) != 0) out.put(0, 1);
    }
    return out.bytes();
}

Bytes with_tail(Bytes bytes, const Bytes& tail, int count) {
    for (int i = 0; i < count; ++i) bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

}  // namespace

// Without --bitrate and --channels the source is probed before OUTPUT is
// touched: no stream, no WAVE file, and an existing one stays as it was.
TEST(Ac3Cli, SourceWithoutAStreamWritesNothing) {
    TempDir dir;
    const std::string wav = dir.file("out.wav");
    struct Case {
        std::string name;
        Bytes bytes;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"junk.bin", Bytes(5000, 0x5A), "no AC-3 stream found in"},
        {"empty.ac3", {}, "no AC-3 stream found in"},
        {"film.avi", testing_support::read_file(CONVKIT_AVI_SAMPLE), "no AC-3 stream found in"},
        {"synthetic.eac3", eac3_stream(8), "holds an E-AC-3 stream"},
        {"one E-AC-3 frame.eac3", eac3_stream(1), "holds an E-AC-3 stream"},
        // Patterns in the last bytes of other data, whose frames would run
        // past its end: three read as a 32 kbit/s stereo stream, one as a
        // six-byte E-AC-3 frame that ends with the file.
        {"three sync words at the end.bin", with_tail(Bytes(5002, 0x5A), {0x0B, 0x77, 0, 0, 0, 0x40}, 3),
         "no AC-3 stream found in"},
        {"E-AC-3 header at the end.bin", with_tail(Bytes(5000, 0x5A), {0x0B, 0x77, 0x00, 0x02, 0x00, 0x58}, 1),
         "no AC-3 stream found in"},
    };
    const std::string made = dir.file("ffmpeg.eac3");
    if (testing_support::tool_available("ffmpeg") &&
        run_tool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=f=440:d=1", "-ac", "6", "-c:a", "eac3", "-f",
                  "eac3", made})
                .exit_status == 0)
        cases.push_back({"ffmpeg.eac3", testing_support::read_file(made), "holds an E-AC-3 stream"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = dir.file(c.name);
        testing_support::write_file(source, c.bytes);
        testing_support::write_file(wav, std::string("keep"));
        auto r = run_tool({CONVKIT_TOOL, "ac3-to-wav", source, wav});
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_TRUE(testing_support::read_file(wav) == Bytes({'k', 'e', 'e', 'p'}));
        r = run_tool({CONVKIT_TOOL, "ac3-info", source});
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        // The muxer, which reads a raw AC-3 file frame by frame, refuses
        // what the probe refuses.
        if (c.bytes.empty()) continue;
        r = run_tool({CONVKIT_TOOL, "mux", CONVKIT_AVI_SAMPLE, dir.file("out.ogm"), "--audio", source});
        EXPECT_EQ(r.exit_status, 1) << r.out;
        EXPECT_FALSE(testing_support::file_exists(dir.file("out.ogm")));
    }
}

// /proc/self/mem opens and seeks, but its first page cannot be read: a
// failure of the source, not of OUTPUT.
TEST(Ac3Cli, ReadErrorOfTheSourceIsReportedAsSuch) {
    TempDir dir;
    const std::string wav = dir.file("out.wav");
    const auto r = run_tool({CONVKIT_TOOL, "ac3-to-wav", "/proc/self/mem", wav, "--bitrate", "192", "--channels", "2"});
    if (r.err.find("cannot open") != std::string::npos) GTEST_SKIP() << "no /proc/self/mem here";
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_EQ(r.err, "convkit ac3-to-wav: cannot read '/proc/self/mem': Input/output error; '" + wav +
                         "' is not written\n");
    EXPECT_FALSE(testing_support::file_exists(wav));
}
