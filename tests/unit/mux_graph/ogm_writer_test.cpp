// The OGM writer's pages, read back with libogg: header order, the video
// packets' flag and duration bytes, the granule rules of both kinds of
// stream, page starts at key frames, end marks, interleaving.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mux/ogm/comment_header.h"
#include "mux/ogm/ogm_stream_header.h"
#include "mux/ogm/ogm_writer.h"
#include "platform/byte_order.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/ogg_table.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Bytes;
using testing_support::installed_ogg_table;

// Writes OGM files from made-up video frames and audio packets, then takes them apart with libogg
// and compares the pages with what went in. mux_sample() feeds a whole file and keeps its inputs
// beside the bytes; read_pages() turns the bytes into Page records. Tests of delay, trim and
// packet durations drive the writer themselves, in the order begin(), set_start_trim(), packets
// and frames, end_audio(), finish(), and close the file before reading it. Packet indexes count
// headers: data begins at 2 for video and OGM audio and at 3 for Vorbis, which explains the
// comparisons and subtractions with those numbers.
struct Page {
    std::uint32_t serial;
    // -1 on a page where no packet ends, as Ogg prescribes.
    std::int64_t granule;
    // `continued` means the page opens with the rest of a packet begun on an earlier page of its
    // stream.
    bool bos, eos, continued;
    std::size_t first_packet;          // stream's index of the first packet that ends or starts here
    std::vector<Bytes> packets;        // the packets that end on the page
    std::vector<std::size_t> ending;   // their indexes in the stream
};

std::vector<Page> read_pages(const Bytes& bytes) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The buffer belongs to libogg; the bytes put in it do not count until ogg_sync_wrote() is
    // told how many there are.
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    std::map<std::uint32_t, ogg_stream_state> streams;
    std::map<std::uint32_t, std::size_t> counts;
    std::vector<Page> pages;
    ogg_page page;
    // The whole file is already in the buffer, so 1 comes back for page after page. 0 at the end
    // and -1 for bytes that are no page both stop the loop, so stray bytes in the writer's output
    // show up as missing pages.
    while (ogg_sync_pageout(&sync, &page) == 1) {
        const auto serial = static_cast<std::uint32_t>(ogg_page_serialno(&page));
        // The count is asked before operator[] makes an entry, so a stream is set up once, at its
        // first page.
        if (!streams.count(serial)) ogg_stream_init(&streams[serial], static_cast<int>(serial));
        // counts[serial] is read before this page's packets are drawn out. If the page finishes
        // packet 4 and also holds packet 5, first_packet is 4, `ending` becomes {4, 5} and the
        // count goes on to 6.
        Page p{serial, ogg_page_granulepos(&page), ogg_page_bos(&page) != 0, ogg_page_eos(&page) != 0,
               ogg_page_continued(&page) != 0, counts[serial], {}, {}};
        EXPECT_EQ(ogg_stream_pagein(&streams[serial], &page), 0);
        ogg_packet packet;
        // The packet points into the stream's memory, which later calls may reuse, so its bytes
        // are copied at once.
        while (ogg_stream_packetout(&streams[serial], &packet) == 1) {
            p.packets.emplace_back(packet.packet, packet.packet + packet.bytes);
            p.ending.push_back(counts[serial]++);
        }
        pages.push_back(p);
    }
    for (auto& s : streams) ogg_stream_clear(&s.second);
    ogg_sync_clear(&sync);
    return pages;
}

struct Frame {
    Bytes bytes;  // empty: dropped
    bool key;
};

// Frames of 300 to ~9000 bytes (some across pages), key every 10th, and
// dropped frames at 5, 6 and 23.
std::vector<Frame> make_frames(int count) {
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i) {
        const bool dropped = i == 5 || i == 6 || i == 23;
        // Frame 10 gets 300 + 27110 % 8700 = 1310 bytes. The largest possible is 300 + 8699 =
        // 8999, within the largest_frame of 9000 that video_format() states.
        const std::size_t size = dropped ? 0 : 300 + static_cast<std::size_t>((i * 2711) % 8700);
        Bytes bytes(size);
        // The frame number goes into the bytes, so frames that changed places would not compare
        // equal.
        for (std::size_t b = 0; b < size; ++b) bytes[b] = static_cast<std::uint8_t>(i + b * 7);
        // Key frames fall on 0, 10, 20 and so on, so none of the dropped frames is one.
        frames.push_back({bytes, i % 10 == 0});
    }
    return frames;
}

mux::graph::VideoFormat video_format() {
    mux::graph::VideoFormat format;
    format.fourcc = platform::fourcc("XVID");
    // 25 frames a second. Other code here divides frame numbers by a literal 25 to get seconds and
    // has to change with this.
    format.rate = 25;
    format.scale = 1;
    format.width = 64;
    format.height = 48;
    format.bit_count = 12;
    format.largest_frame = 9000;
    return format;
}

struct Muxed {
    Bytes bytes;
    testing_support::VorbisFixture audio;
    std::vector<Frame> frames;
};

// Writes the frames and a two-second stereo Vorbis track, fed in time
// order unless `video_first`; `taken`: the frames' bytes handed over
// (take_video_frame) from one buffer filled again for each, not copied.
Muxed mux_sample(std::size_t queue_bytes = 8u << 20, bool video_first = false, bool taken = false) {
    Muxed muxed;
    muxed.frames = make_frames(50);
    testing_support::VorbisParams params;
    // Two seconds, as long as the 50 frames at 25 a second.
    params.frames = 2 * 44100;
    muxed.audio = testing_support::encode_vorbis(params);
    const auto read = testing_support::read_ogg(muxed.audio.bytes);
    testing_support::TempDir dir;
    const std::string path = dir.file("out.ogm");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    mux::graph::OgmWriter writer(installed_ogg_table(), out, queue_bytes);
    mux::graph::AudioTrack track;
    for (int h = 0; h < 3; ++h) track.headers[h] = read.packets[h].data;
    EXPECT_TRUE(writer.begin(video_format(), {track})) << writer.error();
    // Index into read.packets, whose first three are the headers. packet_ends holds audio packets
    // alone, hence the `packet - 3` below.
    std::size_t packet = 3;
    Bytes buffer;
    // Runs one turn past the last frame; that turn adds no video but feeds whatever audio is left.
    for (std::size_t f = 0; f <= muxed.frames.size(); ++f) {
        // Audio that ends before frame f is due goes in ahead of it. A packet ending at sample
        // 1764 ends at 0.04 s, exactly when frame 1 is due, so it waits for the turn of frame 2.
        // The value 1e9 lies past the end of the whole track, so with it the time test holds for
        // all audio packets in the first turn.
        const double video_time = video_first ? 1e9 : static_cast<double>(f) / 25;
        while (packet < read.packets.size() &&
               (f == muxed.frames.size() || static_cast<double>(muxed.audio.packet_ends[packet - 3]) / 44100 < video_time)) {
            EXPECT_TRUE(writer.add_audio_packet(0, read.packets[packet].data.data(), read.packets[packet].data.size()));
            ++packet;
        }
        if (f < muxed.frames.size() && taken) {
            // assign() fills the buffer whatever state the last call left it in, and muxed.frames
            // keeps its own bytes for the tests to compare. For a dropped frame the buffer becomes
            // empty.
            buffer.assign(muxed.frames[f].bytes.begin(), muxed.frames[f].bytes.end());
            EXPECT_TRUE(writer.take_video_frame(buffer, muxed.frames[f].key));
        } else if (f < muxed.frames.size()) {
            EXPECT_TRUE(writer.add_video_frame(muxed.frames[f].bytes.data(), muxed.frames[f].bytes.size(),
                                               muxed.frames[f].key));
        }
    }
    // The track's length in samples; the granule checked below must end up at that number.
    EXPECT_TRUE(writer.end_audio(0, muxed.audio.frames));
    EXPECT_TRUE(writer.finish()) << writer.error();
    // Dropped frames count too: 47 packets are written for these 50 frames.
    EXPECT_EQ(writer.video_frames(), 50);
    EXPECT_EQ(writer.audio_granule(0), muxed.audio.frames);
    // The test closes the file itself, and does so before reading it back, since bytes may still
    // sit in stdio's buffer.
    std::fclose(out);
    muxed.bytes = testing_support::read_file(path);
    return muxed;
}

// The serial number of the writer's video stream. The first audio track has the next one, which
// OgmAudioPageGranulesAreWhereTheirLastPacketStarts relies on.
constexpr std::uint32_t kVideo = 0x4f474d00;

TEST(OgmWriter, FramesTakenArePagedAsFramesCopied) {
    // Whole files are compared, so this also needs the writer and the Vorbis encoder to give the
    // same bytes for the same input on both runs.
    const Muxed copied = mux_sample(), taken = mux_sample(8u << 20, false, true);
    EXPECT_EQ(taken.bytes, copied.bytes);
}

TEST(OgmWriter, FirstPagesThenOtherHeadersThenData) {
    const Muxed muxed = mux_sample();
    const auto pages = read_pages(muxed.bytes);
    // Guards the fixed indexes 0 to 3 used below.
    ASSERT_GE(pages.size(), 6u);
    EXPECT_TRUE(pages[0].bos && pages[0].serial == kVideo);
    EXPECT_TRUE(pages[1].bos && pages[1].serial != kVideo);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(pages[i].packets.size(), 1u);
        EXPECT_EQ(pages[i].granule, 0);
    }
    EXPECT_EQ(pages[0].packets[0].size(), 57u);
    // The video comment alone, then the Vorbis comment and setup header,
    // the setup header ending its page; all at granule 0.
    EXPECT_EQ(pages[2].serial, kVideo);
    // One packet ends here although more video is to come: the page is closed after the comment
    // header and not filled up with frames.
    EXPECT_EQ(pages[2].packets.size(), 1u);
    EXPECT_EQ(pages[2].packets[0][0], 0x03);
    EXPECT_EQ(pages[3].serial, pages[1].serial);
    ASSERT_EQ(pages[3].packets.size(), 2u);
    EXPECT_EQ(pages[3].packets[1][0], 0x05);  // Vorbis setup header
    for (std::size_t i = 2; i < 4; ++i) EXPECT_EQ(pages[i].granule, 0);
    for (std::size_t i = 2; i < pages.size(); ++i) EXPECT_FALSE(pages[i].bos);
    // An index below 3 covers the three Vorbis headers, so none of them runs on past page 3. For
    // video it takes in the two headers and the first frame, which at 300 bytes needs no second
    // page.
    for (std::size_t i = 4; i < pages.size(); ++i) EXPECT_FALSE(pages[i].continued && pages[i].first_packet < 3);
}

TEST(OgmWriter, VideoPacketsCarryFlagsDurationsAndStartTheirPages) {
    const Muxed muxed = mux_sample();
    const auto pages = read_pages(muxed.bytes);
    // The video packets in order, with their first frame.
    std::vector<Bytes> packets;
    std::set<std::size_t> starting_pages;  // stream indexes of packets that start a page
    std::vector<std::int64_t> first_frame;
    // The running sum of the durations, which is the index of the frame at which the next packet
    // begins.
    std::int64_t next_frame = 0;
    bool first_data_page_seen = false;
    for (const Page& page : pages) {
        if (page.serial != kVideo) continue;
        // A page that is not continued opens with a fresh packet, the one first_packet names.
        if (!page.continued) starting_pages.insert(page.first_packet);
        for (std::size_t k = 0; k < page.packets.size(); ++k) {
            if (page.ending[k] < 2) continue;
            const Bytes& p = page.packets[k];
            // Bits 6 and 7 are the low two bits of the count and bit 1 stands for four more. Frame
            // 4 begins 0x40, 3: the count is 1, the duration 3.
            const int count = ((p[0] & 2) << 1) | (p[0] >> 6);
            std::int64_t duration = 0;
            for (int i = count; i > 0; --i) duration = duration << 8 | p[static_cast<std::size_t>(i)];
            first_frame.push_back(next_frame);
            // A packet without duration bytes lasts one frame.
            next_frame += count == 0 ? 1 : duration;
            packets.push_back(p);
        }
        if (!page.packets.empty() && page.ending.back() >= 2) {
            // The index of the first frame of the last packet ending here.
            EXPECT_EQ(page.granule, first_frame.back());
            if (!first_data_page_seen) {
                EXPECT_EQ(page.packets.size(), 1u) << "the first frame alone";
            }
            first_data_page_seen = true;
        } else if (page.packets.empty()) {
            EXPECT_EQ(page.granule, -1);
        }
    }
    // The durations add up to all the frames given, so the dropped ones are made up for by the
    // packet before them.
    EXPECT_EQ(next_frame, 50);
    // Frames 5, 6 and 23 were dropped: 47 packets, frame 4 lasting three.
    ASSERT_EQ(packets.size(), 47u);
    // Moves on only for frames that were written, so after the two dropped ones frame 7 is packet
    // 5.
    std::size_t packet = 0;
    for (int f = 0; f < 50; ++f) {
        const Frame& frame = muxed.frames[static_cast<std::size_t>(f)];
        if (frame.bytes.empty()) continue;
        const Bytes& p = packets[packet];
        // The flag byte and the duration bytes; what follows must be the frame unchanged.
        const std::size_t prefix = 1 + static_cast<std::size_t>(((p[0] & 2) << 1) | (p[0] >> 6));
        EXPECT_EQ(Bytes(p.begin() + static_cast<long>(prefix), p.end()), frame.bytes) << "frame " << f;
        EXPECT_EQ(first_frame[packet], f);
        EXPECT_EQ((p[0] & 0x08) != 0, frame.key) << "frame " << f;
        const int lasts = f == 4 ? 3 : f == 22 ? 2 : 1;
        // With the key bit masked out the flag byte is 0 or, for one duration byte, 0x40.
        EXPECT_EQ(p[0] & ~0x08, lasts == 1 ? 0 : 0x40) << "frame " << f;
        if (lasts > 1) {
            EXPECT_EQ(p[1], lasts);
        }
        // Every key frame, and the frame after the first, begins a page.
        if (frame.key || packet == 1) {
            // starting_pages holds stream indexes, which count the two headers, so 2 is added.
            EXPECT_TRUE(starting_pages.count(packet + 2)) << "frame " << f;
        }
        ++packet;
    }
}

TEST(OgmWriter, VorbisPageGranulesAreTheSamplePositionsOfTheirLastPacket) {
    const Muxed muxed = mux_sample();
    const auto pages = read_pages(muxed.bytes);
    std::size_t audio_pages = 0;
    for (const Page& page : pages) {
        // Passes over video, pages on which no packet ends, and pages whose last packet is a
        // header.
        if (page.serial == kVideo || page.ending.empty() || page.ending.back() < 3) continue;
        EXPECT_EQ(page.granule, muxed.audio.packet_ends[page.ending.back() - 3]);
        ++audio_pages;
    }
    // Shows that the loop had pages to compare; with none it would pass without checking anything.
    EXPECT_GT(audio_pages, 3u);
}

TEST(OgmWriter, EveryStreamEndsWithAnEndMarkAndPagesComeInTimeOrder) {
    for (const bool video_first : {false, true}) {
        // Fed all video first into a small queue: the queue gives way
        // rather than grow, and the file is still whole.
        const Muxed muxed = mux_sample(video_first ? 64 * 1024 : 8u << 20, video_first);
        const auto pages = read_pages(muxed.bytes);
        std::map<std::uint32_t, std::size_t> last_page;
        std::map<std::uint32_t, std::size_t> packets;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // Overwritten at each page, so it ends as the index of the stream's last page.
            last_page[pages[i].serial] = i;
            packets[pages[i].serial] += pages[i].packets.size();
        }
        ASSERT_EQ(last_page.size(), 2u);
        // Checks both ways: the last page of a stream has the end mark, and no page before it has
        // one.
        for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i].eos, last_page[pages[i].serial] == i);
        EXPECT_EQ(packets[kVideo], 2u + 47u);
        for (const auto& p : packets)
            if (p.first != kVideo) {
                EXPECT_EQ(p.second, 3 + muxed.audio.packet_ends.size());
            }
        // With the small queue pages may go out before the other stream has caught up, so time
        // order is not asked for.
        if (video_first) continue;
        // Each page is due where its stream's page before it ended: pages
        // come in that order.
        std::map<std::uint32_t, double> end_of_last;
        double latest = 0;
        for (const Page& page : pages) {
            // A stream not seen yet gives 0, so header pages and the first data pages are due at
            // the start.
            const double due = end_of_last[page.serial];
            EXPECT_GE(due, latest) << "a page due before one written ahead of it";
            latest = std::max(latest, due);
            // Passes over headers, whose granule is 0, and pages where no packet ends, at -1.
            // After a video page of granule 25 or an audio page of granule 44100 the stream's next
            // page is due at 1 s. Equal times may come in either order.
            if (page.granule > 0)
                end_of_last[page.serial] = page.serial == kVideo ? static_cast<double>(page.granule) / 25
                                                                 : static_cast<double>(page.granule) / 44100;
        }
    }
}

TEST(OgmWriter, OgmAudioPageGranulesAreWhereTheirLastPacketStarts) {
    // 1536 samples a packet at 48 kHz, as AC-3 has them; delayed or not.
    for (const std::int64_t delay : {std::int64_t{0}, std::int64_t{32256}}) {
        SCOPED_TRACE(delay);
        testing_support::TempDir dir;
        const std::string path = dir.file("out.ogm");
        std::FILE* out = std::fopen(path.c_str(), "wb");
        mux::graph::OgmWriter writer(installed_ogg_table(), out);
        mux::graph::AudioFormat format;
        format.format_tag = 0x2000;
        format.rate = 48000;
        format.channels = 2;
        format.bytes_per_second = 24000;
        format.frame_samples = 1536;
        mux::graph::AudioTrack track;
        // An OGM audio stream has two headers where Vorbis has three, so headers[2] stays empty.
        track.headers[0] = mux::graph::audio_stream_header(format);
        track.headers[1] = mux::graph::video_comment_header("test");
        track.frame_samples = 1536;
        track.rate = 48000;
        ASSERT_TRUE(writer.begin(video_format(), {track})) << writer.error();
        // A positive trim cuts samples at the front; a negative one delays the track by that many.
        // It has to be set before the first audio packet.
        ASSERT_TRUE(writer.set_start_trim(0, -delay));
        // 1536 samples at 48 kHz last 0.032 s, which at 24000 bytes a second makes 768 bytes.
        const Bytes frame(768, 0x5a);
        for (int i = 0; i < 40; ++i) ASSERT_TRUE(writer.add_audio_packet(0, frame.data(), frame.size()));
        ASSERT_TRUE(writer.add_video_frame(frame.data(), frame.size(), true));
        // -1 gives no end to cut at, so the final count is the delay and the 40 packets whole:
        // 61440 samples, or 93696 with the delay.
        ASSERT_TRUE(writer.end_audio(0, -1));
        ASSERT_TRUE(writer.finish()) << writer.error();
        EXPECT_EQ(writer.audio_granule(0), delay + 40 * 1536);
        std::fclose(out);
        std::vector<Page> data_pages;
        for (const Page& page : read_pages(testing_support::read_file(path)))
            if (page.serial == kVideo + 1 && !page.packets.empty() && page.ending.back() >= 2) data_pages.push_back(page);
        // Several pages are needed so that the granule rule is checked past the first one.
        ASSERT_GT(data_pages.size(), 2u);
        // Packet n (from 2, after the two headers) starts at sample 1536 (n - 2).
        for (const Page& page : data_pages)
            EXPECT_EQ(page.granule, delay + 1536 * static_cast<std::int64_t>(page.ending.back() - 2));
        // A late start's first packet is alone on its page; else pages fill.
        if (delay > 0) {
            EXPECT_EQ(data_pages[0].packets.size(), 1u);
        } else {
            EXPECT_GT(data_pages[0].packets.size(), 1u);
        }
    }
}

TEST(OgmWriter, StartTrimAndEndCutTheDecodedSamples) {
    const auto fixture = testing_support::encode_vorbis({});
    const auto read = testing_support::read_ogg(fixture.bytes);
    testing_support::TempDir dir;
    const std::string path = dir.file("out.ogm");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    mux::graph::OgmWriter writer(installed_ogg_table(), out);
    mux::graph::AudioTrack track;
    for (int h = 0; h < 3; ++h) track.headers[h] = read.packets[h].data;
    ASSERT_TRUE(writer.begin(video_format(), {track}));
    const std::uint8_t frame[] = {1, 2, 3};
    ASSERT_TRUE(writer.add_video_frame(frame, sizeof frame, true));
    // Lowers all later positions by 100: what would be sample 100 becomes sample 0 of the file.
    ASSERT_TRUE(writer.set_start_trim(0, 100));
    for (std::size_t i = 3; i < read.packets.size(); ++i) {
        ASSERT_TRUE(writer.add_audio_packet(0, read.packets[i].data.data(), read.packets[i].data.size()));
        // Refused from the first packet on, since the positions already written rest on the trim.
        EXPECT_FALSE(writer.set_start_trim(0, 5)) << "only before the first packet";
    }
    // Counted in the file's samples, after the trim, and short of the track's end. A Vorbis
    // decoder drops what its last packets decode to past the final granule.
    ASSERT_TRUE(writer.end_audio(0, 20000));
    ASSERT_TRUE(writer.finish());
    std::fclose(out);
    const auto pages = read_pages(testing_support::read_file(path));
    // Points into `pages`, which must stay unchanged while these are in use.
    std::vector<const Page*> audio;
    for (const Page& page : pages)
        if (page.serial != kVideo && !page.ending.empty() && page.ending.back() >= 3) audio.push_back(&page);
    ASSERT_GE(audio.size(), 2u);
    // The first data page holds the first two packets only, 100 samples short.
    EXPECT_EQ(audio.front()->ending, (std::vector<std::size_t>{3, 4}));
    EXPECT_EQ(audio.front()->granule, fixture.packet_ends[1] - 100);
    EXPECT_EQ(audio.back()->granule, 20000);
    EXPECT_TRUE(audio.back()->eos);
}

TEST(OgmWriter, OgmAudioPacketsCarryTheirSamplesAndPagesWhereTheirLastPacketBegins) {
    // AC-3 frames of 1536 samples; PCM of 4-byte sample frames, its last
    // packet short; each as it starts with the file and delayed by 1000.
    struct Row {
        const char* what;
        std::uint16_t block_align;
        std::vector<std::size_t> sizes;  // bytes of each packet given
        std::int64_t delay;
    };
    // block_align 0 stands for a codec of frames, where each packet lasts 1536 samples whatever
    // its bytes. For PCM the duration comes from the size: 11024 / 4 = 2756 samples, and the last
    // packet's 400 / 4 = 100.
    for (const Row& row : {Row{"AC-3", 0, std::vector<std::size_t>(200, 768), 0},
                           Row{"AC-3 delayed", 0, std::vector<std::size_t>(200, 768), 1000},
                           Row{"PCM", 4, {11024, 11024, 11024, 11024, 11024, 11024, 11024, 11024, 11024, 400}, 0},
                           Row{"PCM delayed", 4, {11024, 11024, 11024, 11024, 11024, 11024, 11024, 11024, 11024, 400}, 1000}}) {
        SCOPED_TRACE(row.what);
        testing_support::TempDir dir;
        const std::string path = dir.file("out.ogm");
        std::FILE* out = std::fopen(path.c_str(), "wb");
        mux::graph::OgmWriter writer(installed_ogg_table(), out);
        mux::graph::AudioFormat format;
        format.format_tag = row.block_align > 0 ? 0x0001 : 0x2000;
        format.rate = 44100;
        format.channels = 2;
        format.block_align = row.block_align;
        format.frame_samples = row.block_align > 0 ? 2756 : 1536;
        mux::graph::AudioTrack track;
        track.headers[0] = mux::graph::audio_stream_header(format);
        track.headers[1] = mux::graph::comment_header(mux::graph::kWriterVendor, {});
        track.frame_samples = format.frame_samples;
        track.block_align = row.block_align;
        track.rate = 44100;
        ASSERT_TRUE(writer.begin(video_format(), {track})) << writer.error();
        const std::uint8_t frame[] = {1, 2, 3};
        ASSERT_TRUE(writer.add_video_frame(frame, sizeof frame, true));
        ASSERT_TRUE(writer.set_start_trim(0, -row.delay));
        std::vector<std::int64_t> starts;  // of each packet, in the file's samples
        // The first packet starts where the delay ends. For PCM with a delay of 1000 the starts
        // are 1000, 3756, 6512 and so on, and after the last packet `at` is 25904.
        std::int64_t at = row.delay;
        for (const std::size_t size : row.sizes) {
            const Bytes packet(size, 0x55);
            ASSERT_TRUE(writer.add_audio_packet(0, packet.data(), packet.size()));
            starts.push_back(at);
            at += row.block_align > 0 ? static_cast<std::int64_t>(size / row.block_align) : 1536;
        }
        ASSERT_TRUE(writer.end_audio(0, -1));
        ASSERT_TRUE(writer.finish());
        // The writer's own count is the end of the last packet, while the page granules below are
        // starts.
        EXPECT_EQ(writer.audio_granule(0), at);
        std::fclose(out);
        std::vector<const Page*> audio;
        const auto pages = read_pages(testing_support::read_file(path));
        for (const Page& page : pages)
            if (page.serial != kVideo && !page.ending.empty() && page.ending.back() >= 2) audio.push_back(&page);
        ASSERT_GE(audio.size(), 2u);
        std::size_t packets = 0;
        for (const Page* page : audio) {
            // Stream index 2 is the first data packet, so 2 is taken off to index `starts`.
            EXPECT_EQ(page->granule, starts[page->ending.back() - 2]);
            for (std::size_t i = 0; i < page->packets.size(); ++i, ++packets) {
                // The flag byte of a sync point, then the duration in the
                // fewest bytes that hold it.
                const Bytes& packet = page->packets[i];
                ASSERT_GE(packet.size(), 3u);
                EXPECT_EQ(packet[0] & 0x08, 0x08);
                // The same flag layout as in video packets. 1536 = 0x600 takes two bytes, 00 06,
                // and 2756 = 0xAC4 takes C4 0A, both behind a flag byte of 0x88; the short PCM
                // packet's 100 fits in one.
                const std::size_t length = static_cast<std::size_t>(packet[0] >> 6 | (packet[0] & 0x02) << 1);
                std::size_t duration = 0;
                for (std::size_t b = length; b >= 1; --b) duration = duration << 8 | packet[b];
                const std::size_t size = row.sizes[page->ending[i] - 2];
                EXPECT_EQ(duration, row.block_align > 0 ? size / row.block_align : 1536u);
                EXPECT_EQ(packet.size(), 1 + length + size);
            }
        }
        // The count runs over all pages, so a packet lost between them would show here.
        EXPECT_EQ(packets, row.sizes.size());
        // A delayed stream's first packet is alone on its page, so that its
        // start is read from the page.
        EXPECT_EQ(audio.front()->packets.size() == 1, row.delay > 0);
    }
}

TEST(OgmWriter, RefusesMisuseAndReportsAFullDisk) {
    const auto fixture = testing_support::encode_vorbis({});
    const auto read = testing_support::read_ogg(fixture.bytes);
    mux::graph::AudioTrack track;
    for (int h = 0; h < 3; ++h) track.headers[h] = read.packets[h].data;
    // A copy of the good track with its setup header cut after a few letters, so that begin() has
    // one sound track and one to refuse.
    mux::graph::AudioTrack broken = track;
    broken.headers[2] = {5, 'v', 'o', 'r'};
    {
        mux::graph::OgmWriter writer(installed_ogg_table(), stdout);
        const std::uint8_t frame[] = {1};
        // Frames and finish() are refused until begin() has succeeded.
        EXPECT_FALSE(writer.add_video_frame(frame, 1, true));
        EXPECT_FALSE(writer.finish());
        EXPECT_FALSE(writer.begin(video_format(), {track, broken}));
        // The message counts tracks from 1, so the second entry of the list is track 2.
        EXPECT_NE(writer.error().find("audio track 2"), std::string::npos) << writer.error();
        mux::graph::VideoFormat no_rate = video_format();
        // Without a rate a frame has no duration, so the format is refused even with no audio
        // beside it.
        no_rate.rate = 0;
        mux::graph::OgmWriter other(installed_ogg_table(), stdout);
        EXPECT_FALSE(other.begin(no_rate, {}));
    }
    std::FILE* full = std::fopen("/dev/full", "wb");
    // Skips just the rest of the test: the checks above have run by now.
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    // Takes stdio's buffer away so that a write reaches the device and fails at once. With a
    // buffer the small header pages could be held back, and begin() would report success. It must
    // come before any other use of the stream.
    std::setvbuf(full, nullptr, _IONBF, 0);
    mux::graph::OgmWriter writer(installed_ogg_table(), full);
    // begin() writes the header pages itself, so a full disk already shows here.
    EXPECT_FALSE(writer.begin(video_format(), {track}));
    EXPECT_NE(writer.error().find("cannot write"), std::string::npos) << writer.error();
    std::fclose(full);
}

}  // namespace
