// convkit ogg-cut as a user runs it: times become sample positions at the
// stream's own rate, rounded to the nearest sample; oggdec confirms where
// the cut fell.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace {

using testing_support::run_tool;

// Divides the size of the decoded file by the bytes in one frame, two for each channel's 16-bit
// sample. `-R` makes oggdec write bare samples with no header, so nothing has to be subtracted: a
// stereo half of 61740 bytes is 61740 / 4 = 15435 frames.
std::size_t decoded_frames(const std::string& ogg, const std::string& raw, int channels) {
    const auto result = run_tool({"oggdec", "-Q", "-R", "-o", raw, ogg});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return testing_support::read_file(raw).size() / (2 * static_cast<std::size_t>(channels));
}

TEST(OggCutTool, TimesAndSamplePositions) {
    // The decoded length needs oggdec, so without it the whole test is skipped, the checks of the
    // tool's own report included.
    if (!testing_support::tool_available("oggdec")) GTEST_SKIP() << "oggdec is not installed";
    testing_support::TempDir dir;
    const std::string cd = dir.file("cd.ogg"), dat = dir.file("dat.ogg");
    // Both inputs last two seconds, 88200 frames at 44100 Hz and 96000 at 48000 Hz, so every cut
    // point in the table lies well inside its stream.
    testing_support::write_file(cd, testing_support::encode_vorbis({44100, 2, 0.3f, 88200, 1, 1}).bytes);
    testing_support::write_file(dat, testing_support::encode_vorbis({48000, 1, 0.3f, 96000, 2, 2}).bytes);
    struct Case {
        const char* input_name;
        // A reference to `cd` or `dat` above, which must outlive the table.
        const std::string& input;
        int channels;
        const char* option;
        const char* value;
        // Expected twice over: in the tool's report and as the decoded length of the first half.
        std::size_t cut_point;
    };
    // The rows pin rounding from both sides. Truncation would give 15434 in the first row, and
    // rounding up would give 48001 in the fourth. The clock forms must read as one second with and
    // without an hours field, and the `--at` row passes its count through with no rate applied.
    const Case cases[] = {
        {"44.1 kHz", cd, 2, "--at-time", "0.35", 15435},  // 15434.999… rounds up
        {"44.1 kHz", cd, 2, "--at-time", "0:00:01.000", 44100},
        {"48 kHz", dat, 1, "--at-time", "1.25", 60000},
        {"48 kHz", dat, 1, "--at-time", "0:01.0000104", 48000},  // 48000.4992 rounds down
        {"48 kHz", dat, 1, "--at", "12345", 12345},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input_name) + " " + c.option + " " + c.value);
        // The same two names serve every case, so each cut after the first writes over the halves
        // of the one before.
        const std::string a = dir.file("a.ogg"), b = dir.file("b.ogg");
        const auto result = run_tool({CONVKIT_TOOL, "ogg-cut", c.input, a, b, c.option, c.value});
        // Stops the test on failure, since the files could still be the previous case's halves and
        // decoding them would mislead.
        ASSERT_EQ(result.exit_status, 0) << result.err;
        // The newline in the searched text pins the end of the number, so 154350 would not pass
        // for 15435.
        EXPECT_NE(result.out.find("cut_point_samples: " + std::to_string(c.cut_point) + "\n"), std::string::npos) << result.out;
        EXPECT_EQ(result.err.find("cutting"), std::string::npos) << "no progress line when stderr is no terminal";
        // The first half alone is decoded, because its length is the cut point itself.
        EXPECT_EQ(decoded_frames(a, dir.file("a.raw"), c.channels), c.cut_point);
    }
}

// Every failure leaves files of the outputs' names as they were and
// creates none.
TEST(OggCutTool, BadUsageAndFailedCuts) {
    testing_support::TempDir dir;
    const std::string in = dir.file("in.ogg"), a = dir.file("a.ogg"), b = dir.file("b.ogg");
    const std::string text = dir.file("notes.txt"), opus = dir.file("opus.ogg"), flac = dir.file("flac.ogg"),
                      film = dir.file("film.ogv");
    // One second of valid Vorbis, so that `--at 1000` lies inside it and those rows fail only for
    // the reason they name.
    testing_support::write_file(in, testing_support::encode_vorbis({44100, 2, 0.3f, 44100, 1, 1}).bytes);
    testing_support::write_file(text, std::string("not an Ogg file\n"));
    // Ogg files of other codecs, as ffmpeg writes them.
    const bool have_ffmpeg = testing_support::tool_available("ffmpeg");
    // `std::pair` deduces `const char*` from both codec literals despite their different lengths,
    // which gives the braced list the single element type it needs.
    for (const auto& [file, codec] : {std::pair{opus, "libopus"}, std::pair{flac, "flac"}})
        if (have_ffmpeg)
            run_tool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=d=1", "-c:a", codec, file});
    // A film as ffmpeg writes .ogv: the Theora stream first, the Vorbis after it.
    if (have_ffmpeg)
        run_tool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=d=1:s=64x48", "-f", "lavfi", "-i",
                  "sine=d=1", "-c:v", "libtheora", "-c:a", "libvorbis", film});
    // Status 2 stands for arguments that are refused and 1 for a cut that fails. `err_holds` need
    // only occur somewhere in stderr; where it ends in a newline, the message must end there too.
    struct Case {
        std::vector<std::string> args;
        int exit_status;
        const char* err_holds;
    };
    // `args[1]` is the input in every row, and the loop relies on that. Two rows name something
    // other than a.ogg as the first output: the input itself, and /dev/full, a Linux device on
    // which every write fails for lack of space. In those rows b.ogg is the output at stake.
    const Case cases[] = {
        {{"ogg-cut", in, a, b}, 2, "either --at or --at-time"},
        {{"ogg-cut", in, a, b, "--at", "10", "--at-time", "1"}, 2, "either --at or --at-time"},
        {{"ogg-cut", in, a, b, "--at", "0"}, 2, "sample count"},
        {{"ogg-cut", in, a, b, "--at-time", "0"}, 2, "before sample 1, where a cut starts at the earliest"},
        {{"ogg-cut", in, a, b, "--at-time", "1:99"}, 2, "not a time"},
        {{"ogg-cut", in, in, b, "--at", "1000"}, 1, "Output file is the input file\n"},
        {{"ogg-cut", dir.file("absent.ogg"), a, b, "--at-time", "1"}, 1, "cannot open"},
        {{"ogg-cut", text, a, b, "--at", "100"}, 1, "is not an Ogg Vorbis file\n"},
        // The tool names the first stream's codec and says what the cut takes.
        {{"ogg-cut", opus, a, b, "--at", "100"}, 1, "is Opus; ogg-cut takes files whose first stream is Vorbis\n"},
        {{"ogg-cut", flac, a, b, "--at-time", "0.5"}, 1, "is FLAC; ogg-cut takes files whose first stream is Vorbis\n"},
        {{"ogg-cut", film, a, b, "--at", "100"}, 1, "is Theora; ogg-cut takes files whose first stream is Vorbis\n"},
        {{"ogg-cut", in, "/dev/full", b, "--at", "1000"}, 1, "Error writing first output file\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {CONVKIT_TOOL};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args[1] + " " + argv.back());
        // Drops only the rows whose input ffmpeg would have made; the others run without it.
        if (!have_ffmpeg && (c.args[1] == opus || c.args[1] == flac || c.args[1] == film)) continue;
        for (bool outputs_exist : {false, true}) {
            // Clears whatever an earlier run left, so one failing row cannot upset the next. A
            // file that is not there is no error here.
            std::remove(a.c_str());
            std::remove(b.c_str());
            if (outputs_exist) {
                testing_support::write_file(a, std::string("keep"));
                testing_support::write_file(b, std::string("keep"));
            }
            const auto result = run_tool(argv);
            EXPECT_EQ(result.exit_status, c.exit_status) << result.err;
            EXPECT_NE(result.err.find(c.err_holds), std::string::npos) << result.err;
            // One comparison covers both promises: with `outputs_exist` false nothing may be
            // created, and with it true nothing may be removed.
            EXPECT_EQ(testing_support::file_exists(a), outputs_exist);
            EXPECT_EQ(testing_support::file_exists(b), outputs_exist);
            if (outputs_exist) {
                EXPECT_TRUE(testing_support::read_file(a) == testing_support::read_file(b));
                // The four bytes are "keep". An Ogg page header alone takes 27, so a half written
                // over the file would show, and so would a file cut to nothing.
                EXPECT_EQ(testing_support::read_file(a).size(), 4u);
            }
        }
    }
}

// A cut point at or past the end: a failure, with exit status 1, that
// leaves files of the outputs' names as they were and creates none, as
// every other failure does.
TEST(OggCutTool, CutPointAtOrPastTheEndWritesNothing) {
    testing_support::TempDir dir;
    const std::string in = dir.file("in.ogg"), a = dir.file("a.ogg"), b = dir.file("b.ogg");
    const auto fixture = testing_support::encode_vorbis({44100, 2, 0.3f, 44100, 1, 1});
    testing_support::write_file(in, fixture.bytes);
    // The first value is the boundary: a cut at 44100 of 44100 frames leaves no sample for the
    // second half. The others lie one past it and far beyond.
    for (const std::string& at : {std::to_string(fixture.frames), std::to_string(fixture.frames + 1), std::string("2000000")})
        for (bool outputs_exist : {false, true}) {
            SCOPED_TRACE(at + (outputs_exist ? ", over existing halves" : ""));
            std::remove(a.c_str());
            std::remove(b.c_str());
            if (outputs_exist) {
                // The texts differ so that contents swapped between the two files would show.
                testing_support::write_file(a, std::string("keep a"));
                testing_support::write_file(b, std::string("keep b"));
            }
            const auto result = run_tool({CONVKIT_TOOL, "ogg-cut", in, a, b, "--at", at});
            EXPECT_EQ(result.exit_status, 1);
            EXPECT_NE(result.err.find("Cutpoint not within stream. Second file will be empty\n"), std::string::npos);
            EXPECT_NE(result.err.find("is at or past the stream's end, so the second half would be empty; nothing written"),
                      std::string::npos)
                << result.err;
            // Listing the folder also catches leftovers under other names, such as a temporary
            // file, and shows that the input is still there. The vectors compare in order, so the
            // names are given alphabetically.
            EXPECT_EQ(testing_support::names_in(dir.path().string()),
                      (outputs_exist ? std::vector<std::string>{"a.ogg", "b.ogg", "in.ogg"}
                                     : std::vector<std::string>{"in.ogg"}));
            if (outputs_exist) {
                const auto kept_a = testing_support::read_file(a), kept_b = testing_support::read_file(b);
                EXPECT_EQ(std::string(kept_a.begin(), kept_a.end()), "keep a");
                EXPECT_EQ(std::string(kept_b.begin(), kept_b.end()), "keep b");
            }
        }
}

// The cut takes the file's first logical stream; the tool names the streams
// beside it, which neither half holds.
TEST(OggCutTool, StreamsBesideTheFirstAreNamed) {
    testing_support::TempDir dir;
    const std::string a = dir.file("a.ogg"), b = dir.file("b.ogg");
    const auto music = testing_support::encode_vorbis({44100, 2, 0.3f, 88200, 1, 1});
    // Two seconds long like `music`, but with a serial number of its own, by which Ogg tells
    // interleaved streams apart.
    const auto voice = testing_support::encode_vorbis({22050, 1, 0.3f, 44100, 2, 2});
    struct Case {
        const char* name;
        std::string file;
        // Null when the file has no second stream; the tool must then report and warn of nothing.
        const char* left_out;
    };
    // A vector, because the ffmpeg case joins only where that program is installed. The next lines
    // fill the first two files by index, so their order matters.
    std::vector<Case> cases = {{"one stream", dir.file("one.ogg"), nullptr},
                               {"two Vorbis streams", dir.file("two.ogg"), "vorbis"}};
    testing_support::write_file(cases[0].file, music.bytes);
    testing_support::write_file(cases[1].file, testing_support::interleave_audio_pages(music, voice));
    if (testing_support::tool_available("ffmpeg")) {
        cases.push_back({"Vorbis and Theora, by ffmpeg", dir.file("film.ogg"), "theora"});
        // Mapping `1:a` before `0:v` puts the Vorbis stream first. With Theora first the tool
        // would refuse the file, as the failure cases above expect.
        const auto made = run_tool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=d=2:s=64x48", "-f",
                                    "lavfi", "-i", "sine=d=2", "-map", "1:a", "-map", "0:v", "-c:v", "libtheora",
                                    "-c:a", "libvorbis", cases.back().file});
        ASSERT_EQ(made.exit_status, 0) << made.err;
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_tool({CONVKIT_TOOL, "ogg-cut", c.file, a, b, "--at", "30000"});
        ASSERT_EQ(result.exit_status, 0) << result.err;
        if (c.left_out == nullptr) {
            EXPECT_EQ(result.out.find("left_out_streams:"), std::string::npos) << result.out;
            EXPECT_EQ(result.err.find("warning"), std::string::npos) << result.err;
            continue;
        }
        // The newline after the codec shows that no further stream is listed.
        EXPECT_NE(result.out.find(std::string("left_out_streams: ") + c.left_out + "\n"), std::string::npos) << result.out;
        EXPECT_NE(result.err.find(std::string("warning: only the first stream was cut; left out: ") + c.left_out),
                  std::string::npos)
            << result.err;
        // The first page of the input belongs to its first stream, so equal serial numbers show
        // that this is the stream the half holds.
        EXPECT_EQ(testing_support::read_ogg(testing_support::read_file(a)).pages.front().serial,
                  testing_support::read_ogg(testing_support::read_file(c.file)).pages.front().serial);
        // In JSON the warning is the object's, and stderr stays empty.
        const auto json = run_tool({CONVKIT_TOOL, "--json", "ogg-cut", c.file, a, b, "--at", "30000"});
        EXPECT_EQ(json.err, "");
        // The brackets around the quoted text require this to be the only warning in the list.
        EXPECT_NE(json.out.find(std::string("\"warnings\": [\"only the first stream was cut; left out: ") +
                                c.left_out + "\"]"),
                  std::string::npos)
            << json.out;
        // --quiet silences the warning.
        EXPECT_EQ(run_tool({CONVKIT_TOOL, "-q", "ogg-cut", c.file, a, b, "--at", "30000"}).err, "");
    }
}

}  // namespace
