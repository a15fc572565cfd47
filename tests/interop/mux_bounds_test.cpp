// convkit mux and info on inputs that claim much and hold little: memory
// and time go by the work a file really asks for. An Ogg file that begins
// thousands of logical streams (one-page links, or streams of another
// codec) and a split into thousands of parts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using testing_support::Bytes;
using testing_support::run_tool;

namespace {

const std::string kTool = CONVKIT_TOOL;
const std::string kAvi = std::string(CONVKIT_SAMPLES_DIR) + "film.avi";
const std::string kOgg = std::string(CONVKIT_SAMPLES_DIR) + "film.ogg";

// What the tool may hold at once on these inputs: a few MiB of its own and
// the C++ runtime, far below a libogg state or a 64 KiB buffer for each of
// thousands of streams or parts.
constexpr long kMemoryBoundKiB = 64 * 1024;

// One Ogg page holding `body` as one packet (up to 255 bytes), checksum set.
void add_page(Bytes& file, std::uint8_t flags, std::uint32_t serial, const Bytes& body) {
    const std::size_t at = file.size();
    file.insert(file.end(), {'O', 'g', 'g', 'S', 0, flags});
    file.insert(file.end(), 8, 0);  // granule 0
    for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<std::uint8_t>(serial >> shift));
    file.insert(file.end(), 8, 0);  // sequence 0, checksum
    file.push_back(1);
    file.push_back(static_cast<std::uint8_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    testing_support::fix_page_checksum(file, at);
}

constexpr std::uint8_t kBos = 0x02, kEos = 0x04;

// A Vorbis identification header: 44.1 kHz stereo, block sizes 256/2048.
Bytes vorbis_ident() {
    Bytes ident = {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 2, 0x44, 0xAC, 0, 0};
    ident.insert(ident.end(), 12, 0);
    ident.insert(ident.end(), {0xB8, 1});
    return ident;
}

// `count` links of one page each, the page a Vorbis stream's first and last.
Bytes one_page_links(std::size_t count) {
    Bytes file;
    for (std::size_t i = 0; i < count; ++i) add_page(file, kBos | kEos, static_cast<std::uint32_t>(i + 1), vorbis_ident());
    return file;
}

// An encoded Vorbis stream with `count` Opus streams begun beside it (their
// first pages only, after the Vorbis stream's).
Bytes vorbis_among_opus(std::size_t count) {
    const testing_support::VorbisFixture vorbis = testing_support::encode_vorbis({});
    const Bytes opus_head = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 2, 0x38, 1, 0x80, 0xBB, 0, 0, 0, 0, 0};
    Bytes file(vorbis.bytes.begin(), vorbis.bytes.begin() + static_cast<std::ptrdiff_t>(vorbis.pages[0].length));
    for (std::size_t i = 0; i < count; ++i) add_page(file, kBos, static_cast<std::uint32_t>(100000 + i), opus_head);
    file.insert(file.end(), vorbis.bytes.begin() + static_cast<std::ptrdiff_t>(vorbis.pages[0].length), vorbis.bytes.end());
    return file;
}

// `count` whole Vorbis streams side by side: each page of an encoded stream
// once for every serial before the next page.
Bytes concurrent_vorbis(std::size_t count) {
    testing_support::VorbisParams params;
    params.frames = 4410;
    const testing_support::VorbisFixture vorbis = testing_support::encode_vorbis(params);
    Bytes file;
    for (const testing_support::OggPageFacts& page : vorbis.pages)
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = file.size();
            file.insert(file.end(), vorbis.bytes.begin() + static_cast<std::ptrdiff_t>(page.offset),
                        vorbis.bytes.begin() + static_cast<std::ptrdiff_t>(page.offset + page.length));
            const auto serial = static_cast<std::uint32_t>(5000 + i);
            for (int b = 0; b < 4; ++b) file[at + 14 + b] = static_cast<std::uint8_t>(serial >> (8 * b));
            testing_support::fix_page_checksum(file, at);
        }
    return file;
}

// Runs the tool, failing the test when it takes more than the bound's
// memory or more than a few seconds.
testing_support::ToolResult run_bounded(const std::vector<std::string>& argv) {
    const auto start = std::chrono::steady_clock::now();
    testing_support::ToolResult result = run_tool(argv);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(result.peak_rss_kib, kMemoryBoundKiB) << argv[1] << " " << argv[2] << ": KiB at its peak";
    EXPECT_LT(took.count(), 5000) << argv[1] << " " << argv[2] << ": milliseconds";
    return result;
}

std::size_t lines_with(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(MuxBounds, AnOggOfThousandsOfVorbisStreamsIsRefusedAtOnce) {
    struct Case {
        const char* what;
        Bytes ogg;
    };
    const Case cases[] = {{"20000 one-page links", one_page_links(20000)},
                          {"300 streams side by side", concurrent_vorbis(300)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        const std::string ogg = dir.file("many.ogg");
        testing_support::write_file(ogg, c.ogg);
        for (const std::vector<std::string>& split : {std::vector<std::string>{}, {"--parts", "2"}}) {
            std::vector<std::string> argv = {kTool, "mux", kAvi, ogg, dir.file("out.ogm")};
            argv.insert(argv.end(), split.begin(), split.end());
            const auto r = run_bounded(argv);
            EXPECT_EQ(r.exit_status, 1) << r.err;
            EXPECT_NE(r.err.find("many.ogg: holds more than 256 Vorbis streams; at most 256 can be muxed"),
                      std::string::npos)
                << r.err.substr(0, 2000);
            EXPECT_TRUE(testing_support::names_in(dir.path().string(), ".ogm").empty());
        }
        const auto info = run_bounded({kTool, "info", ogg});
        EXPECT_EQ(info.exit_status, 0) << info.err;
        EXPECT_EQ(lines_with(info.out, ".codec: vorbis"), 256u);
        EXPECT_NE(info.out.find("only the first 256 are described"), std::string::npos);
    }
}

TEST(MuxBounds, StreamsOfOtherCodecsCostNothingAndAreNamedOnce) {
    testing_support::TempDir dir;
    const std::string ogg = dir.file("opus.ogg");
    testing_support::write_file(ogg, vorbis_among_opus(20000));
    for (const std::vector<std::string>& split : {std::vector<std::string>{}, {"--parts", "2"}}) {
        std::vector<std::string> argv = {kTool, "mux", kAvi, ogg, dir.file("out.ogm")};
        argv.insert(argv.end(), split.begin(), split.end());
        const auto r = run_bounded(argv);
        ASSERT_EQ(r.exit_status, 0) << r.err.substr(0, 2000);
        EXPECT_LE(lines_with(r.err, "left out"), 2u) << r.err.substr(0, 2000);
        EXPECT_NE(r.err.find("opus (20000)"), std::string::npos) << r.err.substr(0, 2000);
    }
    if (!testing_support::tool_available("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    const auto probe = run_tool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0",
                                 dir.file("out.ogm")});
    EXPECT_EQ(probe.out, "mpeg4\nvorbis\n");
}

TEST(MuxBounds, ThousandsOfPartsHoldNoBufferOnceWritten) {
    if (!testing_support::tool_available("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    testing_support::TempDir dir;
    const std::string avi = dir.file("keys.avi");
    // Every frame a key frame, so that every frame can begin a part.
    const auto made = run_tool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=black:size=32x32:rate=25",
                                "-frames:v", "3000", "-c:v", "mpeg4", "-vtag", "XVID", "-g", "1", "-q:v", "31", avi});
    ASSERT_EQ(made.exit_status, 0) << made.err;
    const auto r = run_bounded({kTool, "-q", "mux", avi, kOgg, dir.file("out.ogm"), "--parts", "3000"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(testing_support::names_in(dir.path().string(), ".ogm").size(), 3000u);
}

}  // namespace
