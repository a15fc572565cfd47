#include "credits/encoder_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "credits/any_log.h"
#include "credits/credits_drop.h"
#include "support/files.h"
#include "support/temp_dir.h"

using credits::LogKind;

namespace {

bool parse(LogKind kind, const std::string& line, credits::EncoderFrame& frame) {
    return credits::parse_encoder_line(kind, line.data(), line.data() + line.size(), frame);
}

LogKind recognise(const std::string& head) { return credits::recognise_log(head.data(), head.size()); }

}  // namespace

// Each encoder's lines as its first pass writes them, and the figure read.
TEST(EncoderLog, FrameLinesOfEachEncoder) {
    const double x264_step = 0.85 * std::exp2((28.40 - 12) / 6);
    const struct {
        LogKind kind;
        std::string line;
        std::int64_t number;
        double complexity;
    } cases[] = {
        {LogKind::ffmpeg,
         "in:1 out:1 type:2 q:236 itex:267693 ptex:247853 mv:748 misc:3803 fcode:1 bcode:1 mc-var:78973 "
         "var:149207 icount:179 skipcount:0 hbits:55;",
         1, (267693.0 + 247853 + 748) * 2},
        {LogKind::x264,
         "in:4 out:1 type:P dur:2 cpbdur:2 q:28.40 aq:30.19 tex:142169 mv:1740 misc:123 imb:217 pmb:83 smb:0 d:- "
         "ref:0 ;",
         4, (142169.0 + 1740) * x264_step},
        {LogKind::x265,
         "in:0 out:0 type:I q:28.40 q-aq:32.75 q-noVbv:33.40 q-Rceq:1.00 tex:109270 mv:1142 misc:150 icu:300.00 "
         "pcu:0.00 scu:0.00 sc:0 ;",
         0, (109270.0 + 1142) * x264_step},
        {LogKind::xvid, "p 2 0 300 0 73259 694", -1, (73259.0 - 694) * 8 * 2},
        {LogKind::xvid, "i 3 300 0 0 61248 1352\r", -1, (61248.0 - 1352) * 8 * 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        credits::EncoderFrame frame;
        ASSERT_TRUE(parse(c.kind, c.line, frame));
        EXPECT_EQ(frame.number, c.number);
        EXPECT_NEAR(frame.complexity, c.complexity, c.complexity * 1e-12);
    }
}

// Comments, option lines and damaged lines are no frames.
TEST(EncoderLog, LinesThatAreNoFrames) {
    const struct {
        LogKind kind;
        std::string line;
    } cases[] = {
        {LogKind::x264, "#options: 320x240 fps=25/1 timebase=1/25 bitdepth=8 cabac=1 ref=1"},
        {LogKind::x264, "in:4 out:1 type:P q:28.40 tex:142169"},              // no motion bits
        {LogKind::x264, "in:4 out:1 type:P q:2x.40 tex:142169 mv:1740;"},      // a broken number
        {LogKind::x264, "in:-4 out:1 type:P q:28.40 tex:142169 mv:1740;"},     // a negative frame
        {LogKind::x264, "in:4 out:1 type:P q:28.40 itex:5 ptex:6;"},          // ffmpeg's fields, no tex or mv
        {LogKind::x264, "in:4 out:1 type:P q:28.40 tex:nan mv:1740;"},        // no number
        {LogKind::x265, "in:4 out:1 type:P q:inf tex:142169 mv:1740;"},
        {LogKind::ffmpeg, "in:1 out:1 type:2 q:236 itex:267693 mv:748;"},      // no ptex
        {LogKind::ffmpeg, "in:1 out:1 type:2 q:236 itex:267693 tex:1 mv:748;"},  // x264's tex, no ptex
        {LogKind::ffmpeg, ""},
        {LogKind::xvid, "# ffmpeg 2-pass log file, using xvid codec"},
        {LogKind::xvid, "p 2 0 300 0 73259"},                                 // one number short
        {LogKind::xvid, "p 2 0 300 0 73259 694 12"},                          // one too many
        {LogKind::xvid, "q 2 0 300 0 73259 694"},                             // no frame type
        {LogKind::xvid, "p 2 0 -300 0 73259 694"},
    };
    for (const auto& c : cases) {
        credits::EncoderFrame frame;
        EXPECT_FALSE(parse(c.kind, c.line, frame)) << c.line;
    }
}

TEST(EncoderLog, KindFromTheFirstLines) {
    const struct {
        std::string head;
        LogKind kind;
    } cases[] = {
        {"in:0 out:0 type:1 q:448 itex:325311 ptex:0 mv:0 misc:2310 fcode:1;\n", LogKind::ffmpeg},
        {"#options: 320x240 fps=25/1\nin:0 out:0 type:I dur:2 q:28.40 aq:30.18 tex:149402 mv:6414 misc:5840;\n",
         LogKind::x264},
        {"#options: cpuid=1111039 frame-threads=3\nin:0 out:0 type:I q:33.40 q-aq:32.75 tex:109270 mv:1142;\n",
         LogKind::x265},
        {"# ffmpeg 2-pass log file, using xvid codec\n# Do not modify.\n\ni 2 300 0 0 61248 1352\n", LogKind::xvid},
        {"# demo film\nframe 1: kind 1, quant 3, bytes 34694, stat 1156, mv 326, header 49\n", LogKind::statistics},
        {"", LogKind::statistics},
        {"\x7f" "ELF binary", LogKind::statistics},
    };
    for (const auto& c : cases) EXPECT_EQ(credits::log_kind_name(recognise(c.head)), credits::log_kind_name(c.kind)) << c.head;
}

// What a log's reader makes of a whole file: its kind and last frame.
TEST(EncoderLog, LongOptionLinesAndACutLastLine) {
    testing_support::TempDir dir;
    const auto frames = [](int count) {
        std::string lines;
        for (int f = 0; f < count; ++f)
            lines += "in:" + std::to_string(f) + " out:" + std::to_string(f) +
                     " type:P q:28.00 q-aq:28.00 tex:1000 mv:10 misc:5 icu:1.00;\n";
        return lines;
    };
    // x265 writes every zone into its option line, which grows past any head
    // a reader might look at first.
    std::string zones = "#options: cpuid=1111039 zones=";
    for (int z = 0; zones.size() < 70000; ++z) zones += std::to_string(z * 100) + "," + std::to_string(z * 100 + 50) + ",b=0.2/";
    const struct {
        const char* name;
        std::string log;
        const char* kind;
        std::int32_t last_frame;
    } cases[] = {
        {"a long option line", zones + "\n" + frames(100), "x265", 99},
        {"a last line cut in its motion bits", frames(100) + "in:100 out:100 type:P q:28.00 q-aq:28.00 tex:1000 mv:1",
         "x265", 99},
        {"a last line cut in its texture bits", frames(100) + "in:100 out:100 type:P q:28.00 q-aq:28.00 tex:1000 mv:10 misc:5 i",
         "x265", 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("x265.log");
        testing_support::write_file(path, testing_support::Bytes(c.log.begin(), c.log.end()));
        credits::BlockTable table;
        const auto found = credits::detect_end_credits_in_any_log(path.c_str(), 10, table);
        ASSERT_TRUE(found);
        EXPECT_STREQ(credits::log_kind_name(found->kind), c.kind);
        EXPECT_EQ(found->detection.last_frame, c.last_frame);
    }
}

// Frames written in coding order (an I frame, then each P frame before the
// B frames it follows in display order) are summed by display number: block
// values come out as if the log were in display order.
TEST(EncoderLog, FramesAreSummedInDisplayOrder) {
    testing_support::TempDir dir;
    const std::string path = dir.file("x264.log");
    std::string log = "#options: 160x120 fps=25/1\n";
    // 200 blocks: a busy film to block 129, then quiet credits; tex = block value at QP 12 (step 0.85).
    const auto tex_of = [](int frame) { return frame <= 130 * 25 ? 100000 : 1000; };
    const auto line = [&](int frame) {
        return "in:" + std::to_string(frame) + " out:0 type:P q:12.00 tex:" + std::to_string(tex_of(frame)) +
               " mv:0 misc:0;\n";
    };
    log += line(0);
    for (int group = 1; group + 3 <= 5000; group += 4) {
        log += line(group + 3);
        for (int b = 0; b < 3; ++b) log += line(group + b);
    }
    testing_support::write_file(path, testing_support::Bytes(log.begin(), log.end()));

    credits::BlockTable table;
    credits::BlockDetails details;
    const auto found = credits::detect_end_credits_in_any_log(path.c_str(), 11, table, &details);
    ASSERT_TRUE(found);
    EXPECT_STREQ(credits::log_kind_name(found->kind), "x264");
    const auto& detection = found->detection;
    EXPECT_EQ(detection.last_frame, 5000);
    ASSERT_EQ(table.count(), 200u);
    for (std::size_t block = 0; block < 200; ++block) {
        const double expected = (block < 130 ? 100000 : 1000) * 0.85 * (block == 0 ? 26.0 / 25 : 1);
        EXPECT_NEAR(table[block], expected, 1) << block;
    }
    EXPECT_EQ(detection.credits_start, (129 + 32) * 25);
    const auto drop = credits::measure_drop(details);
    EXPECT_EQ(drop.block, 130);
    EXPECT_EQ(drop.first_frame, 130 * 25 + 1);
    EXPECT_TRUE(drop.clear);
}

// A flat log has a run wherever the scan starts, and no drop.
TEST(EncoderLog, FlatLogHasNoClearDrop) {
    testing_support::TempDir dir;
    const std::string path = dir.file("xvid.log");
    std::string log = "# ffmpeg 2-pass log file, using xvid codec\n";
    for (int frame = 0; frame <= 5000; ++frame) log += "p 2 0 300 0 " + std::to_string(9000 + frame % 7) + " 500\n";
    testing_support::write_file(path, testing_support::Bytes(log.begin(), log.end()));
    credits::BlockTable table;
    credits::BlockDetails details;
    const auto found = credits::detect_end_credits_in_any_log(path.c_str(), 11, table, &details);
    ASSERT_TRUE(found);
    EXPECT_GE(found->detection.run_index, 0);
    const auto drop = credits::measure_drop(details);
    EXPECT_EQ(drop.reason, credits::DropReason::no_drop);
    EXPECT_FALSE(drop.clear);
}

// Frame numbers far beyond the log's length close no more blocks than the
// table sized from the length holds: the pass ends when it is full.
TEST(EncoderLog, HugeFrameNumbersStayInTheTable) {
    testing_support::TempDir dir;
    const std::string path = dir.file("x264.log");
    std::string log;
    for (int i = 1; i <= 2000; ++i)
        log += "in:" + std::to_string(i * 25) + " q:20 tex:5 mv:1;\n";
    log += "in:9223372036854775807 q:20 tex:5 mv:1;\n";
    testing_support::write_file(path, testing_support::Bytes(log.begin(), log.end()));
    credits::BlockTable table;
    const auto found = credits::detect_end_credits_in_any_log(path.c_str(), 11, table);
    ASSERT_TRUE(found);
    EXPECT_TRUE(table.full());
    EXPECT_LT(table.capacity(), 2000u);
    EXPECT_LE(found->detection.credits_start, found->detection.last_frame);
}

// A frame line without the block kinds tells none: its frame is counted in
// its block's figures but not in the block's kinds, whatever the lines
// before it said (a damaged x264 log mixes both shapes).
TEST(EncoderLog, ALineWithoutBlockKindsTellsNone) {
    testing_support::TempDir dir;
    const std::string path = dir.file("x264.log");
    std::string log = "#options: 160x120 fps=25/1\n";
    for (int frame = 0; frame < 100; ++frame) {
        log += "in:" + std::to_string(frame) + " out:0 type:P q:12.00 tex:1000 mv:0 misc:0";
        log += frame % 2 == 0 ? " imb:1 pmb:2 smb:3 ;\n" : " ;\n";
    }
    testing_support::write_file(path, testing_support::Bytes(log.begin(), log.end()));
    credits::BlockTable table;
    credits::BlockDetails details;
    ASSERT_TRUE(credits::detect_end_credits_in_any_log(path.c_str(), 11, table, &details));
    ASSERT_GE(details.blocks().size(), 3u);
    // Block 1: frames 26-50, of which the even ones (13) have kinds.
    const credits::BlockDetail& block = details.blocks()[1];
    EXPECT_EQ(block.frames, 25);
    EXPECT_EQ(block.kinds_frames, 13);
    EXPECT_DOUBLE_EQ(block.coded_blocks, 13 * 3.0);
    EXPECT_DOUBLE_EQ(block.skipped_blocks, 13 * 3.0);
}
