// Writing one part from a video of the test's own and a Vorbis file made
// here: what each part holds, and the failures that end it.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "info/ogm_facts.h"
#include "mux/parts/write_part.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/ogg_table.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Bytes;
using testing_support::installed_ogg_table;

// 10 fps, a key frame every fifth frame; reading `broken` fails.
class CountingVideo final : public mux::graph::VideoInput {
public:
    // With the default of -1 no frame number ever equals broken_, so each read succeeds; a case
    // that wants a failure passes the number of the frame to refuse.
    explicit CountingVideo(std::int32_t count, std::int32_t broken = -1) : count_(count), broken_(broken) {
        // Rate over scale gives 10 frames a second, so the 30 frames that most tests use last
        // three seconds. The sizes made by read_frame run from 50 to 99 bytes and so stay below
        // the largest_frame declared here.
        format_.rate = 10;
        format_.scale = 1;
        format_.largest_frame = 100;
    }
    const mux::graph::VideoFormat& format() const override { return format_; }
    std::int32_t frame_count() const override { return count_; }
    bool is_key(std::int32_t frame) const override { return frame % 5 == 0; }
    // Size and content both follow from the frame number: frame 7 is 57 bytes of value 7, and
    // frame 60 is 60 bytes of value 60. The buffer is filled for the broken frame too; only the
    // result tells that the read failed.
    bool read_frame(std::int32_t frame, Bytes& bytes) override {
        bytes.assign(static_cast<std::size_t>(50 + frame % 50), static_cast<std::uint8_t>(frame));
        return frame != broken_;
    }

private:
    std::int32_t count_, broken_;
    mux::graph::VideoFormat format_;
};

// What write_part reported, beside what libogg finds in the finished file. The two maps stay empty
// when the write failed or went to /dev/full, because write() then returns before reading anything
// back.
struct Written {
    bool ok;
    mux::graph::PartReport report;
    std::map<std::uint32_t, std::size_t> packets;  // per serial
    std::map<std::uint32_t, bool> ended;
};

class WritePart : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::VorbisParams params;
        params.frames = 44100;  // one second, against the video's three
        audio = testing_support::encode_vorbis(params);
        testing_support::write_file(ogg, audio.bytes);
    }

    // Runs write_part into out_path, then takes the file apart with libogg alone, so that the
    // packet counts do not rest on the writer's own report. The path is opened for writing from
    // scratch, so a test may call this repeatedly with the same name.
    Written write(mux::graph::VideoInput& video, const mux::graph::PartRange& range, const std::string& out_path,
                  const std::string& ogg_path) {
        std::FILE* out = std::fopen(out_path.c_str(), "wb");
        // Without a buffer the device refuses the bytes during write_part itself. Buffered, a
        // short output could fail only at the fclose below, whose result is not looked at.
        if (out_path == "/dev/full") std::setvbuf(out, nullptr, _IONBF, 0);
        Written written{false, {}, {}, {}};
        written.ok = mux::graph::write_part(installed_ogg_table(), video, ogg_path.c_str(), range, out, written.report);
        std::fclose(out);
        // Reading /dev/full yields zero bytes without end, so it must not reach read_file.
        if (!written.ok || out_path == "/dev/full") return written;
        const auto read = testing_support::read_file(out_path);
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        // The whole file goes in as one block, so the page loop needs no refill: a result other
        // than 1 means that no further page follows directly, and the loop stops there.
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(read.size()));
        std::copy(read.begin(), read.end(), buffer);
        ogg_sync_wrote(&sync, static_cast<long>(read.size()));
        ogg_page page;
        std::map<std::uint32_t, ogg_stream_state> streams;
        while (ogg_sync_pageout(&sync, &page) == 1) {
            const auto serial = static_cast<std::uint32_t>(ogg_page_serialno(&page));
            // The count must be checked before operator[] is used, since that creates the entry.
            // Each serial gets one stream state, set up at its first page and kept for its later
            // ones.
            if (!streams.count(serial)) ogg_stream_init(&streams[serial], static_cast<int>(serial));
            ogg_stream_pagein(&streams[serial], &page);
            ogg_packet packet;
            while (ogg_stream_packetout(&streams[serial], &packet) == 1) ++written.packets[serial];
            // Overwritten for each page, so what remains is whether the stream's last page carries
            // the end mark.
            written.ended[serial] = ogg_page_eos(&page) != 0;
        }
        for (auto& s : streams) ogg_stream_clear(&s.second);
        ogg_sync_clear(&sync);
        return written;
    }

    // Must stay ahead of ogg and out: members are initialised in order of declaration, and both
    // names are made by dir.
    testing_support::TempDir dir;
    std::string ogg = dir.file("in.ogg");
    std::string out = dir.file("out.ogm");
    testing_support::VorbisFixture audio;
};

TEST_F(WritePart, TheWholeMaterial) {
    CountingVideo video(30);
    // The 1 matches the single Ogg file that write() passes; FailuresSayWhy shows that a range
    // made for 2 is refused.
    const Written written = write(video, mux::graph::whole_range(1), out, ogg);
    ASSERT_TRUE(written.ok) << written.report.error;
    EXPECT_EQ(written.report.frames, 30);
    ASSERT_EQ(written.report.samples.size(), 1u);
    EXPECT_EQ(written.report.samples[0], audio.frames);
    ASSERT_EQ(written.packets.size(), 2u);
    for (const auto& [serial, count] : written.packets) {
        EXPECT_TRUE(written.ended.at(serial));
        // The serial compared here is the video's, which has two packets ahead of its frames: 32
        // for 30 frames. The other stream has the three Vorbis headers and then one packet for
        // each that the encoder made.
        EXPECT_EQ(count, serial == 0x4f474d00 ? 2u + 30u : 3 + audio.packet_ends.size());
    }
}

// The tool reports an output from what its writer counted: the same facts
// that a reader of its pages finds, for whole films and both parts of a
// split, one inside the audio and one past its end.
TEST_F(WritePart, TheReportHoldsWhatAReaderOfTheOutputFinds) {
    CountingVideo video(30);
    std::vector<mux::graph::PartRange> ranges = {mux::graph::whole_range(1)};
    // Times in units of 100 ns: 5000000 is half a second and 20000000 is two seconds, before and
    // after the end of the one second of audio. With the whole range, that makes five ranges.
    for (const std::int64_t split : {std::int64_t{5000000}, std::int64_t{20000000}}) {
        mux::graph::SplitPlan plan;
        ASSERT_TRUE(mux::graph::plan_split(video, {44100}, split, plan));
        ranges.push_back(mux::graph::part_before(plan));
        ranges.push_back(mux::graph::part_from(plan));
    }
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        SCOPED_TRACE(r);
        const Written written = write(video, ranges[r], out, ogg);
        ASSERT_TRUE(written.ok) << written.report.error;
        info::OgmFacts facts;
        ASSERT_TRUE(info::read_ogm_facts(out, facts));
        // The size on disk is complete only because write() has closed the file by now.
        EXPECT_EQ(written.report.bytes, std::filesystem::file_size(out));
        EXPECT_EQ(written.report.frames, facts.frames);
        EXPECT_EQ(written.report.frame_unit, facts.frame_unit);
        // Fatal on a mismatch, since the next lines index the first audio stream.
        ASSERT_EQ(written.report.samples.size(), facts.audio.size());
        EXPECT_EQ(written.report.samples[0], facts.audio[0].samples);
        EXPECT_EQ(written.report.rates[0], facts.audio[0].rate);
        EXPECT_EQ(written.report.seconds(), facts.seconds());
    }
}

TEST_F(WritePart, APartFromASplitPastTheAudiosEndHasAnEmptyAudioStream) {
    // The whole file, and one cut short: its last page, the one that ends
    // the stream, is missing.
    const Bytes truncated(audio.bytes.begin(), audio.bytes.begin() + static_cast<long>(audio.bytes.size() * 7 / 10));
    const std::string cut = dir.file("cut.ogg");
    testing_support::write_file(cut, truncated);
    for (const std::string& input : {ogg, cut}) {
        SCOPED_TRACE(input);
        CountingVideo video(30);
        mux::graph::SplitPlan plan;
        // Two seconds at 10 fps is frame 20, which is a key frame of CountingVideo (20 % 5 is 0).
        ASSERT_TRUE(mux::graph::plan_split(video, {44100}, 20000000, plan));
        EXPECT_EQ(plan.frame, 20);
        const Written first = write(video, mux::graph::part_before(plan), out, input);
        ASSERT_TRUE(first.ok) << first.report.error;
        EXPECT_EQ(first.report.frames, 20);
        // How many samples the shortened file still holds depends on where the cut at seven tenths
        // falls, so only the full file has a number to compare with.
        if (input == ogg) {
            EXPECT_EQ(first.report.samples[0], audio.frames);
        }

        const Written second = write(video, mux::graph::part_from(plan), out, input);
        ASSERT_TRUE(second.ok) << second.report.error;
        EXPECT_EQ(second.report.frames, 10);
        EXPECT_EQ(second.report.samples[0], 0);
        for (const auto& [serial, count] : second.packets) {
            EXPECT_TRUE(second.ended.at(serial));
            // The audio stream: its three headers only, the last page ending
            // it; no empty packet, which decoders refuse.
            EXPECT_EQ(count, serial == 0x4f474d00 ? 2u + 10u : 3u);
        }
    }
}

TEST_F(WritePart, ASplitInsideTheAudioEndsTheFirstPartAtTheSplitSample) {
    CountingVideo video(30);
    mux::graph::SplitPlan plan;
    ASSERT_TRUE(mux::graph::plan_split(video, {44100}, 5000000, plan));
    EXPECT_EQ(plan.frame, 5);
    const Written first = write(video, mux::graph::part_before(plan), out, ogg);
    ASSERT_TRUE(first.ok);
    // Half a second at 44100 Hz is 22050 samples. The second part must hold the rest, so the two
    // add up to audio.frames: no sample is lost or written twice at the split.
    EXPECT_EQ(first.report.samples[0], 22050);
    const Written second = write(video, mux::graph::part_from(plan), out, ogg);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.report.samples[0], audio.frames - 22050);
}

// Where the output stands when each frame is read.
class WatchedVideo final : public mux::graph::VideoInput {
public:
    // The stream must be the one that write_part writes to. It is borrowed: the test that opened
    // it also closes it.
    WatchedVideo(std::int32_t count, std::FILE* out) : video_(count), out_(out) {}
    const mux::graph::VideoFormat& format() const override { return video_.format(); }
    std::int32_t frame_count() const override { return video_.frame_count(); }
    bool is_key(std::int32_t frame) const override { return video_.is_key(frame); }
    bool read_frame(std::int32_t frame, Bytes& bytes) override {
        // ftell counts bytes still in the stdio buffer as well, so this records what the writer
        // has handed over by the time it asks for the frame.
        written_before.push_back(std::ftell(out_));
        return video_.read_frame(frame, bytes);
    }
    std::vector<long> written_before;

private:
    CountingVideo video_;
    std::FILE* out_;
};

TEST_F(WritePart, VideoPagesWaitNoLongerOnceTheAudioHasEnded) {
    // Opened here and not through write(), because the watching video needs the stream before
    // write_part starts.
    std::FILE* file = std::fopen(out.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // A minute of video, a second of audio.
    WatchedVideo video(600, file);
    mux::graph::PartReport report;
    ASSERT_TRUE(mux::graph::write_part(installed_ogg_table(), video, ogg.c_str(), mux::graph::whole_range(1), file,
                                       report))
        << report.error;
    // Taken before the close, on the same scale as the recorded positions. The 600 frames average
    // 74.5 bytes, about 44700 in all, so pages held back until the end would leave the last
    // position far more than 8192 short of this total.
    const long total = std::ftell(file);
    std::fclose(file);
    // Everything but the last page or so is out before the last frame is read.
    EXPECT_GT(video.written_before.back(), total - 8192) << "of " << total;
}

TEST_F(WritePart, FailuresSayWhy) {
    struct Row {
        const char* name;
        int broken_frame;
        std::string ogg_path, out_path, message;
    };
    const std::vector<Row> rows = {
        {"no ogg file", -1, dir.file("absent.ogg"), out, "cannot be opened"},
        {"unreadable frame", 7, ogg, out, "frame 7 of the video cannot be read"},
        {"full disk", -1, ogg, "/dev/full", "cannot write"},
    };
    for (const Row& row : rows) {
        // A system without this device skips the row and still runs the others.
        if (row.out_path == "/dev/full" && !testing_support::file_exists("/dev/full")) continue;
        CountingVideo video(30, row.broken_frame);
        const Written written = write(video, mux::graph::whole_range(1), row.out_path, row.ogg_path);
        EXPECT_FALSE(written.ok) << row.name;
        // The expected text need only occur somewhere in the error, which leaves room for details
        // such as a path.
        EXPECT_NE(written.report.error.find(row.message), std::string::npos) << row.name << ": " << written.report.error;
    }
    CountingVideo video(30);
    // A range for two audio inputs against the one that write() passes. Only the refusal is
    // checked, not its wording.
    mux::graph::PartRange mismatched = mux::graph::whole_range(2);
    EXPECT_FALSE(write(video, mismatched, out, ogg).ok);
}

}  // namespace
