// Both AC-3 exports of the DLL, bound by their decorated names, on the same
// fixtures and with the same answers as the POSIX tests.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "convkit_dll.h"
#include "support/ac3_fixtures.h"
#include "support/files.h"
#include "support/temp_dir.h"

using testing_support::Bytes;
using testing_support::CName;
using testing_support::TempDir;

namespace {

// The decoration spells the signature: YA is __cdecl, H an int result, PAD a char* and PAU a
// pointer to a struct. The function types below have to agree with it, because the compiler cannot
// check a binding made by name.
constexpr const char kGetAc3Info[] = "?GetAc3Info@@YAHPADPAUAC3_INFO@@@Z";
constexpr const char kAddWaveHeaderToAc3[] = "?AddWaveHeaderToAc3@@YAXPAD0PAUAC3_INFO@@@Z";

using GetAc3InfoFn = int(__cdecl*)(char*, AC3_INFO*);
using AddWaveHeaderToAc3Fn = void(__cdecl*)(char*, char*, AC3_INFO*);

GetAc3InfoFn get_ac3_info() { return ConvkitDll::get().bind<GetAc3InfoFn>(kGetAc3Info); }
AddWaveHeaderToAc3Fn add_wave_header() { return ConvkitDll::get().bind<AddWaveHeaderToAc3Fn>(kAddWaveHeaderToAc3); }

}  // namespace

// The struct is refilled with -7, -8, -9 before a call, so a field the DLL did not write shows up.
// A stream gives 1 and sets all three fields; no stream gives 0 and must leave them alone.
TEST(Ac3, GetAc3InfoOnTheSharedFixtures) {
    ASSERT_NE(get_ac3_info(), nullptr);
    TempDir dir;
    const std::string path = dir.file("in.ac3");
    for (const auto& c : testing_support::probe_cases()) {
        testing_support::write_file(path, c.stream);
        AC3_INFO info = {-7, -8, -9};
        EXPECT_EQ(get_ac3_info()(CName(path), &info), 1) << c.name;
        EXPECT_EQ(info.bitrate, c.bitrate) << c.name;
        EXPECT_EQ(info.channels, c.channels) << c.name;
        EXPECT_EQ(info.samplerate, c.samplerate) << c.name;
    }
    for (const auto& c : testing_support::no_stream_cases()) {
        testing_support::write_file(path, c.bytes);
        AC3_INFO info = {-7, -8, -9};
        EXPECT_EQ(get_ac3_info()(CName(path), &info), 0) << c.name;
        EXPECT_EQ(info.bitrate, -7) << c.name;
        EXPECT_EQ(info.channels, -8) << c.name;
        EXPECT_EQ(info.samplerate, -9) << c.name;
    }
    // A missing file answers like a file without a stream.
    AC3_INFO info = {-7, -8, -9};
    EXPECT_EQ(get_ac3_info()(CName(dir.file("absent.ac3")), &info), 0);
    EXPECT_EQ(info.bitrate, -7);
}

TEST(Ac3, AddWaveHeaderToAc3WritesTheSameBytes) {
    ASSERT_NE(add_wave_header(), nullptr);
    TempDir dir;
    // Repeated 0x33 holds no AC-3 sync word, so the header cannot come from probing this source.
    const Bytes source(1000, 0x33);
    testing_support::write_file(dir.file("in"), source);
    AC3_INFO info = {448, 6, 44100};
    add_wave_header()(CName(dir.file("in")), CName(dir.file("out.wav")), &info);
    // The header takes 48 bytes. The RIFF size 0x0410 = 1040 is the whole 1048 less 8, and the
    // data size 0x03EA = 1002 is the source plus the two zero bytes before it. The byte rate
    // 0xDAC0 = 56000 is 448 * 1000 / 8. The sample rate field is 0xBB80 = 48000 although info says
    // 44100.
    Bytes expected = {
        'R', 'I', 'F', 'F', 0x10, 0x04, 0, 0,  'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
        18,  0,   0,   0,   0x00, 0x20, 6, 0,  0x80, 0xBB, 0, 0,  0xC0, 0xDA, 0, 0,
        16,  0,   0,   0,   0,    0,    'd', 'a', 't', 'a', 0xEA, 0x03, 0, 0,   0,   0,
    };
    expected.insert(expected.end(), source.begin(), source.end());
    EXPECT_TRUE(testing_support::read_file(dir.file("out.wav")) == expected);

    // Probed: the first shared fixture is 5.1 at 448 kbit/s.
    const auto cases = testing_support::probe_cases();
    testing_support::write_file(dir.file("in.ac3"), cases[0].stream);
    // A null info makes the DLL take the figures from the source itself.
    add_wave_header()(CName(dir.file("in.ac3")), CName(dir.file("probed.wav")), nullptr);
    const Bytes probed = testing_support::read_file(dir.file("probed.wav"));
    ASSERT_EQ(probed.size(), cases[0].stream.size() + 48);
    // Offset 22 is the channel count, 28 the byte rate and 4 the RIFF size.
    EXPECT_EQ(testing_support::le16_at(probed, 22), 5);
    EXPECT_EQ(testing_support::le32_at(probed, 28), 56000u);
    EXPECT_EQ(testing_support::le32_at(probed, 4), cases[0].stream.size() + 40);
}

// The three output names differ as text but reach one file, since Windows ignores case and accepts
// either slash. Comparing the strings would miss two of them, and the source would be overwritten.
TEST(Ac3, AddWaveHeaderToAc3RefusesTheSourceUnderAnyName) {
    TempDir dir;
    const Bytes source(3000, 0x42);
    const std::string path = dir.file("Source.ac3");
    testing_support::write_file(path, source);
    std::string upper = path, slashes = path;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : slashes)
        if (c == '\\') c = '/';
    AC3_INFO info = {384, 2, 48000};
    for (const std::string& same : {path, upper, slashes}) {
        add_wave_header()(CName(path), CName(same), &info);
        // The refusal must hold on the probing path as well.
        add_wave_header()(CName(path), CName(same), nullptr);
        EXPECT_TRUE(testing_support::read_file(path) == source) << same;
    }
    // A source that cannot be opened must not leave an empty output behind.
    add_wave_header()(CName(dir.file("absent")), CName(dir.file("out")), &info);
    EXPECT_FALSE(testing_support::file_exists(dir.file("out")));
}

// rename() does not replace a file on Windows: the finished output still
// takes the place of one that exists, and a device is written directly.
TEST(Ac3, AddWaveHeaderToAc3ReplacesAnExistingOutput) {
    TempDir dir;
    // The old output is longer than the new one, so bytes left over from it would make the size
    // differ from 1000 + 48.
    testing_support::write_file(dir.file("in"), Bytes(1000, 0x33));
    testing_support::write_file(dir.file("out.wav"), Bytes(5000, 0x44));
    AC3_INFO info = {448, 6, 44100};
    add_wave_header()(CName(dir.file("in")), CName(dir.file("out.wav")), &info);
    EXPECT_EQ(testing_support::read_file(dir.file("out.wav")).size(), 1048u);
    add_wave_header()(CName(dir.file("in")), CName("NUL"), &info);
    // The two files are the source and out.wav; a leftover temporary, or a real file made for NUL,
    // would be a third.
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) entries += entry.is_regular_file();
    EXPECT_EQ(entries, 2u) << "no temporary file left";
}
