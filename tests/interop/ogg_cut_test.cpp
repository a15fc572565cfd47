// Cut files as outside tools see them: oggdec (libvorbisfile) decodes both
// halves to exactly the input's PCM before and after the cut point, vcut's
// halves decode the same, and ogginfo and oggz-validate find nothing wrong;
// on inputs of libvorbisenc's paging and on those of ffmpeg and GStreamer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ogg/cut_ogg_file.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/ogg_table.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Bytes;
using testing_support::installed_ogg_table;
using testing_support::run_tool;

// Raw 16-bit interleaved PCM as oggdec decodes it.
Bytes decode(const std::string& ogg, const std::string& raw) {
    const auto result = run_tool({"oggdec", "-Q", "-R", "-o", raw, ogg});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return testing_support::read_file(raw);
}

void expect_valid(const std::string& file) {
    const auto info = run_tool({"ogginfo", file});
    EXPECT_EQ(info.exit_status, 0) << info.out << info.err;
    const std::string text = info.out + info.err;
    EXPECT_EQ(text.find("WARNING"), std::string::npos) << text;
    EXPECT_EQ(text.find("Warning"), std::string::npos) << text;
    EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
    const auto validate = run_tool({"oggz-validate", file});
    EXPECT_EQ(validate.exit_status, 0) << validate.out << validate.err;
}

// Who writes the input: libvorbisenc here (a page per few packets, each
// packet's position given), or another program encoding the same audio.
// ffmpeg and GStreamer put a second or so on a page, and only its last
// packet carries a position.
enum class Writer { libvorbisenc, ffmpeg, gstreamer };

struct Sample {
    testing_support::VorbisParams params;
    const char* name;
    Writer writer = Writer::libvorbisenc;
};

// The command that encodes `wav` to `ogg` with the writer, at about the
// quality asked for.
std::vector<std::string> encoder_command(Writer writer, float quality, const std::string& wav, const std::string& ogg) {
    if (writer == Writer::ffmpeg)
        return {"ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "libvorbis", "-q:a",
                std::to_string(quality * 10), "-fflags", "+bitexact", ogg};
    return {"gst-launch-1.0", "-q", "filesrc", "location=" + wav, "!", "wavparse", "!", "audioconvert", "!",
            "vorbisenc", "quality=" + std::to_string(quality), "!", "oggmux", "!", "filesink", "location=" + ogg};
}

// Each test starts from the sample encoded, written to `in` and decoded.
class OggCutInterop : public ::testing::TestWithParam<Sample> {
protected:
    void SetUp() override {
        for (const char* tool : {"oggdec", "vcut", "ogginfo", "oggz-validate"})
            if (!testing_support::tool_available(tool)) GTEST_SKIP() << tool << " is not installed";
        fixture = testing_support::encode_vorbis(GetParam().params);
        if (GetParam().writer != Writer::libvorbisenc) {
            const auto command = encoder_command(GetParam().writer, GetParam().params.quality, dir.file("in.wav"), in);
            if (!testing_support::tool_available(command[0])) GTEST_SKIP() << command[0] << " is not installed";
            testing_support::write_file(in, fixture.bytes);
            const auto wav = run_tool({"oggdec", "-Q", "-o", dir.file("in.wav"), in});
            ASSERT_EQ(wav.exit_status, 0) << wav.err;
            const auto encoded = run_tool(command);
            ASSERT_EQ(encoded.exit_status, 0) << encoded.err;
            fixture = testing_support::vorbis_facts(testing_support::read_file(in));
        }
        testing_support::write_file(in, fixture.bytes);
        pcm = decode(in, dir.file("in.raw"));
        frame_bytes = 2 * static_cast<std::size_t>(GetParam().params.channels);
        ASSERT_EQ(pcm.size(), static_cast<std::size_t>(fixture.frames) * frame_bytes);
    }

    // Cuts `in` into `a` and `b`; the cut's result.
    int cut_at(std::int64_t cut_point) {
        testing::internal::CaptureStderr();
        const int result =
            ogg::cut_file(installed_ogg_table(), in.c_str(), a.c_str(), b.c_str(), static_cast<long>(cut_point));
        testing::internal::GetCapturedStderr();
        return result;
    }

    struct Halves {
        Bytes first, second;
    };

    // Both outputs decode to the input's PCM split after its first `frames`
    // samples, and pass the checkers.
    Halves expect_halves_split_at(std::int64_t frames) {
        const std::size_t split = static_cast<std::size_t>(frames) * frame_bytes;
        Halves halves{decode(a, dir.file("a.raw")), decode(b, dir.file("b.raw"))};
        EXPECT_EQ(halves.first.size(), split);
        EXPECT_EQ(halves.second.size(), pcm.size() - split);
        EXPECT_TRUE(halves.first == Bytes(pcm.begin(), pcm.begin() + static_cast<long>(split))) << "first half's PCM";
        EXPECT_TRUE(halves.second == Bytes(pcm.begin() + static_cast<long>(split), pcm.end())) << "second half's PCM";
        expect_valid(a);
        expect_valid(b);
        return halves;
    }

    testing_support::TempDir dir;
    const std::string in = dir.file("in.ogg"), a = dir.file("a.ogg"), b = dir.file("b.ogg");
    testing_support::VorbisFixture fixture;
    Bytes pcm;
    std::size_t frame_bytes = 0;
};

TEST_P(OggCutInterop, HalvesDecodeToTheInputSplitAtTheCut) {
    const auto& ends = fixture.packet_ends;
    std::size_t first_audio = 0;
    while (fixture.pages[first_audio].header) ++first_audio;
    const std::size_t middle_page = (first_audio + fixture.pages.size()) / 2;
    const std::int64_t last_page_start = fixture.pages[fixture.pages.size() - 2].granule;
    struct Point {
        const char* where;
        std::int64_t cut;
    };
    const Point points[] = {
        {"inside the first audio page", ends[2] - 5},
        {"at the end of the first audio page", fixture.pages[first_audio].granule},
        {"on a packet boundary", ends[ends.size() / 3]},
        {"inside a packet", ends[ends.size() / 2] + 17},
        {"at a page boundary", fixture.pages[middle_page].granule},
        {"just past a page boundary", fixture.pages[middle_page].granule + 1},
        {"inside the last page", last_page_start + (ends[ends.size() - 2] - last_page_start) / 2},
        {"after the last page's first packet", (std::max)(last_page_start + 1, ends[ends.size() - 3] + 1)},
    };
    for (const auto& point : points) {
        SCOPED_TRACE(std::string(point.where) + ": " + std::to_string(point.cut));
        ASSERT_GT(point.cut, 0);
        ASSERT_LT(point.cut, ends[ends.size() - 2]) << "not inside the final packet";
        ASSERT_EQ(cut_at(point.cut), 0);
        const auto [first, second] = expect_halves_split_at(point.cut);

        // vcut on the same input and point: the same audio in each half.
        const std::string va = dir.file("va.ogg"), vb = dir.file("vb.ogg");
        const auto vcut = run_tool({"vcut", in, va, vb, std::to_string(point.cut)});
        ASSERT_EQ(vcut.exit_status, 0) << vcut.err;
        EXPECT_TRUE(decode(va, dir.file("va.raw")) == first) << "vcut's first half decodes differently";
        EXPECT_TRUE(decode(vb, dir.file("vb.raw")) == second) << "vcut's second half decodes differently";
    }
}

TEST_P(OggCutInterop, CutInsideTheFinalPacketKeepsEveryLaterSample) {
    // The second output's one audio page would have to trim both its ends;
    // decoders trim only the end of a stream's only page, so it holds the
    // input from where the final packet's samples begin.
    const std::int64_t start = fixture.packet_ends[fixture.packet_ends.size() - 2];
    const std::int64_t cut = (start + fixture.frames) / 2;
    ASSERT_LT(start, cut);
    ASSERT_EQ(cut_at(cut), 0);
    const Bytes first = decode(a, dir.file("a.raw")), second = decode(b, dir.file("b.raw"));
    const auto at = [&](std::int64_t frame) { return pcm.begin() + static_cast<long>(frame * frame_bytes); };
    EXPECT_TRUE(first == Bytes(pcm.begin(), at(cut)));
    EXPECT_TRUE(second == Bytes(at(start), pcm.end()));
    expect_valid(a);
    expect_valid(b);
}

// Empty audio packets are valid Vorbis and decode to nothing. libvorbis
// loses its count of positions at each one (a gap in the packet numbers),
// so where one lands decides whether the last page's position still trims
// the end. Both halves are compared with the stream without them.
TEST_P(OggCutInterop, EmptyAudioPacketsLeaveBothHalvesExact) {
    const std::size_t before = fixture.packet_ends.size() / 2;  // the straddling packet is the next one
    const std::int64_t cut = fixture.packet_ends[before] + 17;
    struct Placement {
        const char* where;
        std::size_t after;  // the audio packet the empty one follows
    };
    const Placement placements[] = {
        {"two packets before the straddling one", before - 1},
        {"just before the straddling packet", before},
        {"just after the straddling packet", before + 1},
        {"on the last page", fixture.packet_ends.size() - 3},
    };
    for (const auto& placement : placements) {
        SCOPED_TRACE(placement.where);
        testing_support::write_file(in, testing_support::with_empty_audio_packets(fixture, {placement.after}));
        ASSERT_EQ(cut_at(cut), 0);
        expect_halves_split_at(cut);
    }
}

// A chained file: the second half holds the rest of the first link and
// then the later link as it stands; decoders play the links in turn.
TEST_P(OggCutInterop, LaterLinksOfAChainedFileFollowTheSecondHalf) {
    testing_support::VorbisParams other = GetParam().params;
    other.serial += 1000;
    other.seed += 50;
    other.frames /= 2;
    Bytes chain = fixture.bytes;
    const Bytes link = testing_support::encode_vorbis(other).bytes;
    chain.insert(chain.end(), link.begin(), link.end());
    testing_support::write_file(in, chain);
    pcm = decode(in, dir.file("in.raw"));
    ASSERT_EQ(pcm.size(), static_cast<std::size_t>(fixture.frames + other.frames) * frame_bytes);
    const std::int64_t cut = fixture.packet_ends[fixture.packet_ends.size() / 2] + 17;
    ASSERT_EQ(cut_at(cut), 0);
    expect_halves_split_at(cut);
}

// Positions need not start at 0: a recording begun in the middle of a
// broadcast goes on from where the broadcast was, and the second half of an
// earlier cut trims the start of its first page. The cut point is such a
// position; the halves split where it lies.
TEST_P(OggCutInterop, StreamWhosePositionsStartLate) {
    const std::int64_t offset = 1000000;
    testing_support::write_file(in, testing_support::with_granule_offset(fixture, offset));
    ASSERT_TRUE(decode(in, dir.file("in.raw")) == pcm);
    std::size_t first_audio = 0;
    while (fixture.pages[first_audio].header) ++first_audio;
    const std::int64_t first_page_end = fixture.pages[first_audio].granule;
    for (std::int64_t frames : {first_page_end / 2, first_page_end, first_page_end + 1, fixture.frames / 2}) {
        SCOPED_TRACE(frames);
        ASSERT_EQ(cut_at(offset + frames), 0);
        expect_halves_split_at(frames);
    }
    // Before the stream's first sample there is nothing to cut.
    EXPECT_EQ(cut_at(offset - 1), 1);
}

TEST_P(OggCutInterop, StreamWhoseStartIsTrimmed) {
    ASSERT_EQ(cut_at(fixture.packet_ends[fixture.packet_ends.size() / 3] + 17), 0);
    const Bytes trimmed = testing_support::read_file(b);
    testing_support::write_file(in, trimmed);
    pcm = decode(in, dir.file("in.raw"));
    const auto pages = testing_support::read_ogg(trimmed).pages;
    std::size_t first_audio = 0;
    while (pages[first_audio].granule == 0) ++first_audio;
    const std::int64_t first_page_end = pages[first_audio].granule;
    const auto frames_in = static_cast<std::int64_t>(pcm.size() / frame_bytes);
    // Inside that first page one page would have to trim both ends.
    for (std::int64_t frames : {first_page_end, first_page_end + 1, frames_in / 2}) {
        SCOPED_TRACE(frames);
        ASSERT_EQ(cut_at(frames), 0);
        expect_halves_split_at(frames);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RatesChannelsQualities, OggCutInterop,
    ::testing::Values(Sample{{44100, 2, 0.3f, 110250, 101, 1}, "cd_stereo_q3"},
                      Sample{{48000, 1, 0.9f, 96000, 102, 2}, "mono_48k_q9"},
                      Sample{{22050, 2, -0.1f, 77175, 103, 3}, "stereo_22k_lowest"},
                      Sample{{8000, 1, 0.4f, 24000, 104, 4}, "mono_8k"},
                      Sample{{48000, 6, 0.2f, 72000, 105, 5}, "surround_48k"},
                      Sample{{44100, 2, 0.5f, 132300, 106, 6}, "ffmpeg_cd_stereo", Writer::ffmpeg},
                      Sample{{22050, 1, 0.2f, 66150, 107, 7}, "ffmpeg_mono_22k", Writer::ffmpeg},
                      Sample{{44100, 2, 0.4f, 132300, 108, 8}, "gstreamer_cd_stereo", Writer::gstreamer},
                      Sample{{48000, 6, 0.2f, 96000, 109, 9}, "gstreamer_surround_48k", Writer::gstreamer}),
    [](const ::testing::TestParamInfo<Sample>& info) { return std::string(info.param.name); });

}  // namespace
