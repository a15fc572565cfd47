// GetAc3Info and AddWaveHeaderToAc3 on streams from ffmpeg's AC-3 encoder,
// checked against ffprobe, and wrapped files decoded by ffmpeg.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "convkit/convkit.h"
#include "support/files.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::Bytes;
using testing_support::CName;
using testing_support::run_tool;
using testing_support::TempDir;

namespace {

// Each row drives one ffmpeg run and names one file, so no two rows may agree in layout, rate and
// bit rate together unless the 2/2 LFE suffix tells them apart. acmod and lfe are not passed to
// ffmpeg; together they pick out the 2/2 + LFE row.
struct Encoding {
    const char* layout;  // ffmpeg's name for the channel layout
    int acmod;
    bool lfe;
    int rate, kbps;
};

// Every audio coding mode from 1/0 to 3/2, with and without LFE, at each
// sample rate and bit rates from 32 to 640 kbit/s. ffmpeg has no 2/2 + LFE
// layout; that stream is its 2/2 with lfeon set in each header (see below).
const Encoding kEncodings[] = {
    {"mono", 1, false, 48000, 32},          {"mono", 1, false, 32000, 56},
    {"FC+LFE", 1, true, 44100, 96},         {"stereo", 2, false, 32000, 128},
    {"stereo", 2, false, 44100, 64},        {"stereo", 2, false, 48000, 80},
    {"2.1", 2, true, 48000, 640},           {"3.0", 3, false, 44100, 448},
    {"3.0", 3, false, 32000, 112},          {"3.1", 3, true, 32000, 256},
    {"3.0(back)", 4, false, 48000, 160},    {"FL+FR+LFE+BC", 4, true, 44100, 320},
    {"4.0", 5, false, 32000, 384},          {"4.1", 5, true, 48000, 224},
    {"quad", 6, false, 44100, 576},         {"quad", 6, true, 32000, 512},
    {"5.0", 7, false, 48000, 192},          {"5.1", 7, true, 32000, 384},
    {"5.1", 7, true, 44100, 640},           {"5.1", 7, true, 48000, 448},
    {"5.0", 7, false, 44100, 40},           {"stereo", 2, false, 48000, 48},
};

std::string name_of(const Encoding& e) {
    std::string layout = e.layout;
    for (char& c : layout)
        if (c == '+' || c == '(' || c == ')' || c == '.') c = '_';
    // Both 2/2 rows carry the layout name quad, so the LFE one gets a suffix:
    // quad_lfe_32000_512.ac3. Other LFE layouts already differ by name.
    return layout + (e.lfe && e.acmod == 6 ? "_lfe" : "") + "_" + std::to_string(e.rate) + "_" +
           std::to_string(e.kbps) + ".ac3";
}

// Syncframe length in bytes from its header, for walking ffmpeg's output.
std::size_t frame_bytes(const Bytes& d, std::size_t at) {
    // Indexed by half the size code, since codes come in pairs for one bit rate. The caller must
    // pass the start of a syncframe whose code is below 38.
    static const int kbps[19] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512, 576, 640};
    const int fscod = d[at + 4] >> 6, code = d[at + 4] & 63, k = kbps[code / 2];
    // The length is counted in 16-bit words. At 44100 Hz it is not a whole number, so the low bit
    // of the code adds a word: 64 kbit/s gives 139 words (278 bytes) for the even code and 140
    // (280 bytes) for the odd one.
    const int words = fscod == 0 ? k * 2 : fscod == 2 ? k * 3 : k * 96000 / 44100 + (code & 1);
    return static_cast<std::size_t>(words) * 2;
}

// Sets lfeon in every syncframe of a 2/2 stream: in acmod 6 it is the 14th
// bit of the bit stream information (after bsid, bsmod, acmod, surmixlev).
void set_lfe_in_quad_stream(const std::string& path) {
    Bytes d = testing_support::read_file(path);
    for (std::size_t at = 0; at + 7 < d.size(); at += frame_bytes(d, at)) {
        // The sync word and acmod are checked before each edit, so a wrong step from frame_bytes
        // stops the walk before the file is written back.
        ASSERT_EQ(d[at], 0x0B);
        ASSERT_EQ(d[at + 1], 0x77);
        ASSERT_EQ(d[at + 6] >> 5, 6);
        // Byte 6 holds acmod in its top three bits and surmixlev in the next two, which leaves
        // lfeon at 0x04.
        d[at + 6] |= 0x04;
    }
    testing_support::write_file(path, d);
}

std::map<std::string, std::string> ffprobe_stream(const std::string& path) {
    const auto r = run_tool({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                             "stream=codec_name,sample_rate,channels,channel_layout,bit_rate", "-of",
                             "default=noprint_wrappers=1", path});
    std::map<std::string, std::string> fields;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        // A field that ffprobe did not print stays out of the map, so at() on it throws.
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

// The hosts' ranges, applied to what ffprobe read: LFE is not counted.
AC3_INFO expected_from(const std::map<std::string, std::string>& probe) {
    const std::string layout = probe.at("channel_layout");
    // Layouts without a short name spell LFE out, as FC+LFE does; named ones such as 5.1 show it
    // as .1.
    const bool lfe = layout.find("LFE") != std::string::npos || layout.find(".1") != std::string::npos;
    AC3_INFO info;
    info.bitrate = std::stoi(probe.at("bit_rate")) / 1000;
    info.channels = std::stoi(probe.at("channels")) - (lfe ? 1 : 0);
    info.samplerate = std::stoi(probe.at("sample_rate"));
    // Channels must already be without LFE here: 2.1 at 640 kbit/s counts as 2 and becomes 192,
    // while 5.1 at 640 and mono at 32 both become 384.
    if (info.bitrate < 192 || info.bitrate > 448) info.bitrate = info.channels == 2 ? 192 : 384;
    if (info.channels == 4) info.channels = 5;
    return info;
}

Bytes decode_pcm(const std::string& path) {
    // Headerless 16-bit samples on standard output, so two decodes can be compared byte for byte.
    const auto r = run_tool({"ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return Bytes(r.out.begin(), r.out.end());
}

class Ac3FromFfmpeg : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Returning early leaves dir_ null, which SetUp turns into a skip for each test.
        if (!testing_support::tool_available("ffmpeg") || !testing_support::tool_available("ffprobe")) return;
        dir_ = new TempDir;
        for (const auto& e : kEncodings) {
            const std::string path = dir_->file(name_of(e));
            const auto r = run_tool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "anoisesrc=r=" + std::to_string(e.rate) + ":d=0.4:a=0.3:seed=" + std::to_string(e.kbps),
                                     "-af",
                                     std::string("aformat=channel_layouts=") + e.layout, "-c:a", "ac3", "-b:a",
                                     std::to_string(e.kbps) + "k", path});
            ASSERT_EQ(r.exit_status, 0) << name_of(e) << ": " << r.err;
            // Edited once, before any test reads the file, so all tests see the same header.
            if (e.lfe && e.acmod == 6) set_lfe_in_quad_stream(path);
        }
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (dir_ == nullptr) GTEST_SKIP() << "ffmpeg or ffprobe missing";
    }
    static TempDir* dir_;
};

TempDir* Ac3FromFfmpeg::dir_ = nullptr;

}  // namespace

TEST_F(Ac3FromFfmpeg, ProbeAgreesWithFfprobe) {
    for (const auto& e : kEncodings) {
        const std::string path = dir_->file(name_of(e));
        SCOPED_TRACE(name_of(e));
        const auto probe = ffprobe_stream(path);
        ASSERT_EQ(probe.at("codec_name"), "ac3");
        // Confirms that ffmpeg kept the requested rates, so the row really covers the case it
        // lists.
        ASSERT_EQ(std::stoi(probe.at("bit_rate")), e.kbps * 1000);
        ASSERT_EQ(std::stoi(probe.at("sample_rate")), e.rate);
        const AC3_INFO expected = expected_from(probe);
        // No expected value is -1, so a field that GetAc3Info left unwritten would show as a
        // mismatch.
        AC3_INFO info = {-1, -1, -1};
        ASSERT_EQ(GetAc3Info(CName(path), &info), 1);
        EXPECT_EQ(info.bitrate, expected.bitrate);
        EXPECT_EQ(info.channels, expected.channels);
        EXPECT_EQ(info.samplerate, expected.samplerate);
    }
}

// The same streams behind junk that puts every syncframe on an odd bit.
TEST_F(Ac3FromFfmpeg, JunkAtOddBitOffsetsChangesNothing) {
    for (const auto& e : kEncodings) {
        const std::string path = dir_->file(name_of(e));
        SCOPED_TRACE(name_of(e));
        AC3_INFO plain{}, shifted{};
        ASSERT_EQ(GetAc3Info(CName(path), &plain), 1);
        const Bytes stream = testing_support::read_file(path);
        // From 1 to 7, never 0, so the stream cannot land on a byte boundary; it depends on the
        // file's size, so different files can get different shifts.
        const int shift = 1 + static_cast<int>(stream.size() % 7);
        Bytes junk = {0x0B, 0x77, 0x00, 0x0B, 0x77};  // two patterns that open no syncframe
        std::uint32_t carry = 0x5;
        for (std::uint8_t b : stream) {
            // carry keeps the previous byte above the current one. With a shift of 3, the bytes 0B
            // 77 after the initial 5 come out as A1 6E. The last few bits of the final byte are
            // dropped.
            carry = carry << 8 | b;
            junk.push_back(static_cast<std::uint8_t>(carry >> shift));
        }
        testing_support::write_file(dir_->file("shifted.ac3"), junk);
        ASSERT_EQ(GetAc3Info(CName(dir_->file("shifted.ac3")), &shifted), 1);
        EXPECT_EQ(shifted.bitrate, plain.bitrate);
        EXPECT_EQ(shifted.channels, plain.channels);
        EXPECT_EQ(shifted.samplerate, plain.samplerate);
    }
}

TEST_F(Ac3FromFfmpeg, WrappedStreamsDecodeToTheSamePcm) {
    for (const auto& e : kEncodings) {
        if (e.lfe && e.acmod == 6) continue;  // edited headers: not decodable
        const std::string path = dir_->file(name_of(e)), wav = dir_->file("wrapped.wav");
        SCOPED_TRACE(name_of(e));
        AddWaveHeaderToAc3(CName(path), CName(wav), nullptr);
        const auto probe = ffprobe_stream(wav);
        // The count check turns a missing codec_name into an ordinary failure instead of an
        // exception that would end the loop.
        EXPECT_EQ(probe.count("codec_name") ? probe.at("codec_name") : "", "ac3");
        const Bytes raw = decode_pcm(path), wrapped = decode_pcm(wav);
        // Without this floor two empty decodes would count as equal. The shortest case, 0.4 s of
        // mono at 32000 Hz, is about 25600 bytes.
        ASSERT_GT(raw.size(), 10000u);
        EXPECT_TRUE(raw == wrapped) << raw.size() << " vs " << wrapped.size() << " bytes";
    }
}
