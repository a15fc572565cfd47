// File names arrive in the ANSI code page. Under the harness that is 1252:
// names with characters outside ASCII ("Bühne – Schluss.avi", "Ægir.ogg"),
// in a folder of such a name, answer as the same file under an ASCII name,
// and the files the DLL writes get the names that the 1252 text spells.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "convkit_dll.h"
#include "support/files.h"
#include "support/temp_dir.h"

using testing_support::CName;
using testing_support::TempDir;

namespace {

// Each name in code page 1252 and as the wide text it stands for.
struct AnsiName {
    const char* ansi;
    const wchar_t* wide;
};
constexpr AnsiName kFolder = {"B\xFChne \x96 Schluss", L"B\u00FChne \u2013 Schluss"};
constexpr AnsiName kAvi = {"B\xFChne \x96 Schluss.avi", L"B\u00FChne \u2013 Schluss.avi"};
constexpr AnsiName kAc3 = {"\xC6gir.ac3", L"\u00C6gir.ac3"};
constexpr AnsiName kWave = {"B\xFChne \x96 Schluss.wav", L"B\u00FChne \u2013 Schluss.wav"};
constexpr AnsiName kLog = {"\xC6gir \xBD.log", L"\u00C6gir \u00BD.log"};
constexpr AnsiName kOgg = {"\xC6gir.ogg", L"\u00C6gir.ogg"};
constexpr AnsiName kFirstHalf = {"\xC6gir \xB9.ogg", L"\u00C6gir \u00B9.ogg"};
constexpr AnsiName kSecondHalf = {"\xC6gir \xB2.ogg", L"\u00C6gir \u00B2.ogg"};

template <typename Function>
Function bind(const char* name) {
    return ConvkitDll::get().bind<Function>(name);
}

// A folder "plain" and a folder named in 1252 text, each holding the same files.
class AnsiNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 1252u) << "the harness runs Wine with the ANSI code page 1252";
        ASSERT_TRUE(CreateDirectoryA(plain("").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(ansi("").c_str(), nullptr));
        ASSERT_TRUE(wide_exists(L"")) << "the folder's name is not the 1252 text";
    }

    std::string plain(const std::string& name) const { return dir_.file("plain") + "\\" + name; }
    std::string ansi(const AnsiName& name) const { return ansi(std::string(name.ansi)); }
    // Joined as bytes: std::filesystem would take the 1252 text for UTF-8.
    std::string ansi(const std::string& name) const {
        return dir_.path().string() + "\\" + kFolder.ansi + "\\" + name;
    }
    bool wide_exists(const std::wstring& name) const {
        std::wstring path = dir_.path().wstring() + L"\\" + kFolder.wide;
        if (!name.empty()) path += L"\\" + name;
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    // `sample` of samples/ copied to plain\`plain_name` and to the ANSI name.
    void place(const char* sample, const std::string& plain_name, const AnsiName& name) {
        const std::string from = std::string(CONVKIT_SAMPLES_DIR) + sample;
        ASSERT_TRUE(CopyFileA(from.c_str(), plain(plain_name).c_str(), FALSE)) << from;
        ASSERT_TRUE(CopyFileA(from.c_str(), ansi(name).c_str(), FALSE)) << from;
        ASSERT_TRUE(wide_exists(name.wide));
    }

    TempDir dir_;
};

}  // namespace

TEST_F(AnsiNames, FileSizeAndAc3) {
    place("noise-5.1-32k.ac3", "in.ac3", kAc3);
    auto getfilesize = bind<int(__cdecl*)(char*, long*)>(exported::kGetFileSize);
    auto get_ac3_info = bind<int(__cdecl*)(char*, AC3_INFO*)>("?GetAc3Info@@YAHPADPAUAC3_INFO@@@Z");
    auto add_wave_header = bind<void(__cdecl*)(char*, char*, AC3_INFO*)>("?AddWaveHeaderToAc3@@YAXPAD0PAUAC3_INFO@@@Z");
    ASSERT_TRUE(getfilesize && get_ac3_info && add_wave_header);

    long plain_size = -1, ansi_size = -1;
    EXPECT_EQ(getfilesize(CName(plain("in.ac3")), &plain_size), 0);
    EXPECT_EQ(getfilesize(CName(ansi(kAc3)), &ansi_size), 0);
    EXPECT_GT(plain_size, 0);
    EXPECT_EQ(ansi_size, plain_size);

    AC3_INFO plain_info = {-1, -1, -1}, ansi_info = {-1, -1, -1};
    EXPECT_EQ(get_ac3_info(CName(plain("in.ac3")), &plain_info), 1);
    EXPECT_EQ(get_ac3_info(CName(ansi(kAc3)), &ansi_info), 1);
    EXPECT_EQ(ansi_info.bitrate, plain_info.bitrate);
    EXPECT_EQ(ansi_info.channels, plain_info.channels);
    EXPECT_EQ(ansi_info.samplerate, plain_info.samplerate);

    add_wave_header(CName(plain("in.ac3")), CName(plain("out.wav")), nullptr);
    add_wave_header(CName(ansi(kAc3)), CName(ansi(kWave)), nullptr);
    EXPECT_TRUE(wide_exists(kWave.wide));
    const auto wave = testing_support::read_file(plain("out.wav"));
    EXPECT_EQ(wave.size(), static_cast<std::size_t>(plain_size) + 48);
    EXPECT_TRUE(testing_support::read_file(ansi(kWave)) == wave);
}

TEST_F(AnsiNames, AviExports) {
    place("testsrc.avi", "in.avi", kAvi);
    auto get_avi_info = bind<int(__cdecl*)(char*, double*, long*, long*)>("?get_avi_info@@YAHPADPANPAJ2@Z");
    auto get_nearest_keyframe =
        bind<int(__cdecl*)(char*, int, long*, double*)>("?get_nearest_keyframe@@YAHPADHPAJPAN@Z");
    auto filesize2frame = bind<int(__cdecl*)(char*, long, int, long*)>("?filesize2frame@@YAHPADJHPAJ@Z");
    ASSERT_TRUE(get_avi_info && get_nearest_keyframe && filesize2frame);

    struct Answers {
        double rate = -1, key_rate = -1;
        long count = -1, seconds = -1, key_frame = -99, budget_frame = -99;
        int info = -9, key = -9, budget = -9;
    };
    const auto answers = [&](const std::string& file) {
        Answers a;
        a.info = get_avi_info(CName(file), &a.rate, &a.count, &a.seconds);
        a.key = get_nearest_keyframe(CName(file), 5, &a.key_frame, &a.key_rate);
        a.budget = filesize2frame(CName(file), 20000, 64, &a.budget_frame);
        return a;
    };
    const Answers p = answers(plain("in.avi")), a = answers(ansi(kAvi));
    ASSERT_GT(p.count, 0) << "the sample's facts";
    ASSERT_NE(p.budget_frame, -99) << "the budget ends inside the sample";
    EXPECT_EQ(a.info, p.info);
    EXPECT_EQ(a.rate, p.rate);
    EXPECT_EQ(a.count, p.count);
    EXPECT_EQ(a.seconds, p.seconds);
    EXPECT_EQ(a.key, p.key);
    EXPECT_EQ(a.key_frame, p.key_frame);
    EXPECT_EQ(a.key_rate, p.key_rate);
    EXPECT_EQ(a.budget, p.budget);
    EXPECT_EQ(a.budget_frame, p.budget_frame);
}

TEST_F(AnsiNames, EndCredits) {
    place("credits.log", "in.log", kLog);
    auto get_endcredits_pos = bind<int(__cdecl*)(char*, long*, long*, int, int)>("?get_endcredits_pos@@YAHPADPAJ1HH@Z");
    ASSERT_NE(get_endcredits_pos, nullptr);
    long plain_start = -1, plain_last = -1, ansi_start = -1, ansi_last = -1;
    const int plain_result = get_endcredits_pos(CName(plain("in.log")), &plain_start, &plain_last, 10, 0);
    EXPECT_EQ(get_endcredits_pos(CName(ansi(kLog)), &ansi_start, &ansi_last, 10, 0), plain_result);
    EXPECT_GT(plain_last, 0) << "the sample log's last frame";
    EXPECT_EQ(ansi_start, plain_start);
    EXPECT_EQ(ansi_last, plain_last);
}

TEST_F(AnsiNames, OggCut) {
    place("tones.ogg", "in.ogg", kOgg);
    auto init = bind<exported::KelInitFn>(exported::kKelInit);
    auto close = bind<exported::KelCloseFn>(exported::kKelClose);
    auto cut = bind<exported::CutOggFileFn>(exported::kCutOggFile);
    ASSERT_TRUE(init && close && cut);
    OggLibraryHandles handles{nullptr, nullptr, nullptr};
    ASSERT_EQ(init(&handles), 0);
    EXPECT_EQ(cut(CName(plain("in.ogg")), CName(plain("1.ogg")), CName(plain("2.ogg")), 100000), 0);
    EXPECT_EQ(cut(CName(ansi(kOgg)), CName(ansi(kFirstHalf)), CName(ansi(kSecondHalf)), 100000), 0);
    close(&handles);
    EXPECT_TRUE(wide_exists(kFirstHalf.wide));
    EXPECT_TRUE(wide_exists(kSecondHalf.wide));
    // The second half's serial number is drawn afresh for each cut.
    const auto first = testing_support::read_file(plain("1.ogg"));
    EXPECT_GT(first.size(), 0u);
    EXPECT_TRUE(testing_support::read_file(ansi(kFirstHalf)) == first);
    EXPECT_EQ(testing_support::read_file(ansi(kSecondHalf)).size(), testing_support::read_file(plain("2.ogg")).size());
}

// Wine has none of the DirectShow filters that the muxing graph is built
// from, so the DLL muxes with its own engine here (the Ogg modules lie
// beside this program): under the 1252 names it finds both inputs and
// writes the file the plain names give, under the name the 1252 text
// spells. Its check that an output is no input reads the 1252 names too.
TEST_F(AnsiNames, Mux) {
    constexpr AnsiName kOgm = {"B\xFChne \x96 Schluss.ogm", L"B\u00FChne \u2013 Schluss.ogm"};
    place("testsrc.avi", "in.avi", kAvi);
    place("tones.ogg", "in.ogg", kOgg);
    using CombineFn = int(__cdecl*)(char*, char*, char*, long);
    auto combine = bind<CombineFn>("?combine_avi_ogg@@YAHPAD00J@Z");
    ASSERT_TRUE(combine);
    EXPECT_EQ(combine(CName(plain("in.avi")), CName(plain("in.ogg")), CName(plain("out.ogm")), 0), 0);
    EXPECT_EQ(combine(CName(ansi(kAvi)), CName(ansi(kOgg)), CName(ansi(kOgm)), 0), 0);
    ASSERT_TRUE(wide_exists(kOgm.wide));
    const auto whole = testing_support::read_file(plain("out.ogm"));
    EXPECT_GT(whole.size(), 0u);
    EXPECT_TRUE(testing_support::read_file(ansi(kOgm)) == whole);
    const int refused = combine(CName(plain("in.avi")), CName(plain("in.ogg")), CName(plain("in.ogg")), 0);
    EXPECT_LT(refused, 0);
    EXPECT_EQ(combine(CName(ansi(kAvi)), CName(ansi(kOgg)), CName(ansi(kOgg)), 0), refused);
}
