// convkit info's Ogg reader on hand-made pages, for what the writers at hand
// do not make: Theora's granule numbering before 3.2.1, a comment header
// continued on a second page, OGM audio and text streams, and a last page
// cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/ogg/page_checksum.h"
#include "info/ogg_media.h"
#include "platform/byte_order.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/temp_dir.h"

using testing_support::Bytes;

namespace {

Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes le32(std::uint32_t value) {
    Bytes out(4);
    platform::put_le32(out.data(), value);
    return out;
}

Bytes le64(std::uint64_t value) {
    Bytes out(8);
    platform::put_le64(out.data(), value);
    return out;
}

// A Vorbis comment list: vendor, then each "KEY=value".
Bytes comments(const std::vector<std::string>& entries) {
    Bytes out = le32(6) + text_bytes("vendor") + le32(static_cast<std::uint32_t>(entries.size()));
    for (const std::string& entry : entries) out = out + le32(static_cast<std::uint32_t>(entry.size())) + text_bytes(entry);
    return out;
}

// An Ogg page holding `body`, laced as the packets of `sizes` (the last one
// left open when `open_end`), with its checksum.
Bytes page(std::uint32_t serial, std::uint8_t flags, std::int64_t granule, const std::vector<std::size_t>& sizes,
           const Bytes& body, bool open_end = false) {
    Bytes lacing;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::size_t size = sizes[i];
        for (; size >= 255; size -= 255) lacing.push_back(255);
        if (!(open_end && i + 1 == sizes.size())) lacing.push_back(static_cast<std::uint8_t>(size));
    }
    Bytes out = text_bytes("OggS") + Bytes{0, flags} + le64(static_cast<std::uint64_t>(granule)) + le32(serial) +
                le32(0) + le32(0) + Bytes{static_cast<std::uint8_t>(lacing.size())};
    out = out + lacing;
    formats::ogg::set_page_checksum(out.data(), out.size(), body.data(), body.size());
    return out + body;
}

// One packet per page, the first page a stream's first.
Bytes packets_as_pages(std::uint32_t serial, const std::vector<Bytes>& packets, std::int64_t last_granule) {
    Bytes out;
    for (std::size_t i = 0; i < packets.size(); ++i)
        out = out + page(serial, i == 0 ? 0x02 : 0x00, i + 1 == packets.size() ? last_granule : 0,
                         {packets[i].size()}, packets[i]);
    return out;
}

info::MediaFacts read(const Bytes& file) {
    testing_support::TempDir dir;
    const std::string path = dir.file("in.ogg");
    testing_support::write_file(path, file);
    info::MediaFacts facts;
    EXPECT_TRUE(info::read_ogg_media(path, facts));
    return facts;
}

}  // namespace

TEST(OggMedia, TheoraFramesByVersion) {
    // Version 3.2.0 numbers a stream's frames from 0, 3.2.1 from 1: the last
    // granule (key frame 9 << 6) means 10 frames in the first, 9 in the second.
    for (const auto& [revision, frames] : {std::pair{0, 10}, std::pair{1, 9}}) {
        SCOPED_TRACE(revision);
        Bytes ident = text_bytes("\x80theora") + Bytes{3, 2, static_cast<std::uint8_t>(revision)} + Bytes(35, 0);
        ident[14 + 2] = 64;  // picture width 64 and height 48, big-endian 24 bits
        ident[17 + 2] = 48;
        ident[22 + 3] = 25;  // 25/1 frames per second
        ident[26 + 3] = 1;
        ident[41] = 0xc0;  // a key frame shift of 6: the top 3 of these 5 bits

        std::vector<Bytes> packets = {ident, text_bytes("\x81theora") + comments({"title=Old"}),
                                      text_bytes("\x82theora")};
        for (int i = 0; i < 9; ++i) packets.push_back(Bytes(10, 1));
        const info::MediaFacts facts = read(packets_as_pages(7, packets, 9 << 6));
        ASSERT_EQ(facts.streams.size(), 1u);
        const info::StreamFacts& video = facts.streams[0];
        EXPECT_EQ(video.kind, "video");
        EXPECT_EQ(video.codec, "theora");
        EXPECT_EQ(video.frame_count, frames);
        EXPECT_EQ(video.packet_count, 9);
        EXPECT_EQ(video.width, 64);
        EXPECT_EQ(video.height, 48);
        EXPECT_EQ(video.frame_rate, 25.0);
        EXPECT_EQ(video.title, "Old");
        EXPECT_EQ(facts.format, "ogg");
    }
}

TEST(OggMedia, CommentsContinuedAndOgmStreams) {
    Bytes vorbis = text_bytes("\x01vorbis") + le32(0) + Bytes{2} + le32(44100) + Bytes(14, 0);
    const Bytes comment = text_bytes("\x03vorbis") + comments({"TITLE=" + std::string(400, 't'), "Language=fra"});
    // The comment header begins on one page (255 bytes, laced 255: it goes
    // on) and ends on the next.
    const Bytes file = page(1, 0x02, 0, {vorbis.size()}, vorbis) +
                       page(1, 0, -1, {255}, Bytes(comment.begin(), comment.begin() + 255), true) +
                       page(1, 0x01, 0, {comment.size() - 255, 6}, Bytes(comment.begin() + 255, comment.end()) +
                                                                        text_bytes("\x05setup")) +
                       page(1, 0x04, 4410, {20, 0, 30}, Bytes(50, 2));
    // An OGM audio stream (AC-3, format tag 0x2000, 6 channels at 48 kHz) and an OGM text stream.
    const Bytes ogm_audio = text_bytes("\x01" "audio") + Bytes{0, 0, 0} + text_bytes("2000") + le32(0) + le64(0) +
                            le64(48000) + le32(0) + le32(0) + Bytes{0, 0, 0, 0} + Bytes{6, 0, 0, 0} + le32(0);
    const Bytes ogm_text = text_bytes("\x01text") + Bytes(4, 0) + text_bytes("    ") + Bytes(40, 0);
    // Each AC-3 frame behind its flag byte (a key frame, two duration bytes)
    // and its 1536 samples; the page's granule is where its last frame begins.
    const Bytes frame = Bytes{0x88, 0x00, 0x06} + Bytes(97, 3);
    const info::MediaFacts facts =
        read(file + packets_as_pages(2, {ogm_audio, text_bytes("\x03vorbis") + comments({"LANGUAGE=German"}),
                                         frame, frame},
                                     48000) +
             packets_as_pages(3, {ogm_text, text_bytes("\x03") + comments({"TITLE=Subs"}), Bytes(8, 4)}, 10));
    ASSERT_EQ(facts.streams.size(), 3u);
    EXPECT_EQ(facts.format, "ogm");
    const info::StreamFacts &audio = facts.streams[0], &ac3 = facts.streams[1], &text = facts.streams[2];
    EXPECT_EQ(audio.codec, "vorbis");
    EXPECT_EQ(audio.title, std::string(400, 't'));
    EXPECT_EQ(audio.language, "fra");
    EXPECT_EQ(audio.packet_count, 2);  // the empty packet holds nothing
    EXPECT_EQ(audio.size_bytes, 50);
    EXPECT_DOUBLE_EQ(*audio.seconds, 0.1);
    EXPECT_EQ(ac3.kind, "audio");
    EXPECT_EQ(ac3.codec, "ac3");
    EXPECT_EQ(ac3.channels, 6);
    EXPECT_EQ(ac3.samplerate_hz, 48000);
    EXPECT_DOUBLE_EQ(*ac3.seconds, (48000.0 + 1536) / 48000);
    EXPECT_EQ(ac3.language, "German");
    EXPECT_EQ(text.kind, "text");
    EXPECT_EQ(text.title, "Subs");
    EXPECT_TRUE(facts.warnings.empty());
}

TEST(OggMedia, APageCutShortIsLeftOutWithAWarning) {
    Bytes vorbis = text_bytes("\x01vorbis") + le32(0) + Bytes{1} + le32(8000) + Bytes(14, 0);
    Bytes file = packets_as_pages(5, {vorbis, text_bytes("\x03vorbis") + comments({}), text_bytes("\x05setup"),
                                      Bytes(40, 1)},
                                  800);
    const std::size_t whole = file.size();
    file = file + page(5, 0, 1600, {40}, Bytes(40, 1));
    file.resize(file.size() - 10);
    const info::MediaFacts facts = read(file);
    ASSERT_EQ(facts.streams.size(), 1u);
    EXPECT_EQ(facts.streams[0].packet_count, 1);
    EXPECT_DOUBLE_EQ(*facts.streams[0].seconds, 0.1);
    ASSERT_EQ(facts.warnings.size(), 1u);
    EXPECT_EQ(facts.warnings[0], "the Ogg pages end at byte " + std::to_string(whole) + " of " +
                                     std::to_string(file.size()) + ": the rest is no whole page");
}

// Pages whose checksums are wrong are dropped by players (libogg); the
// reader, which takes the fields without libogg, warns. The file is
// libvorbisenc's, its checksums libogg's own.
TEST(OggMedia, WrongChecksumsAreAWarning) {
    const Bytes good = testing_support::encode_vorbis({}).bytes;
    const info::MediaFacts clean = read(good);
    EXPECT_TRUE(clean.warnings.empty()) << clean.warnings.front();
    Bytes bad = good;
    for (std::size_t at = 0; at + 27 <= bad.size();) {
        std::size_t body = 0;
        for (std::size_t i = 0; i < bad[at + 26]; ++i) body += bad[at + 27 + i];
        bad[at + 22] ^= 0x5A;
        at += 27 + bad[at + 26] + body;
    }
    const info::MediaFacts damaged = read(bad);
    ASSERT_EQ(damaged.warnings.size(), 1u);
    EXPECT_NE(damaged.warnings[0].find("pages checked (each stream's first ones) have a wrong checksum"),
              std::string::npos)
        << damaged.warnings[0];
    EXPECT_EQ(damaged.warnings[0].substr(0, damaged.warnings[0].find(' ')),
              std::to_string(std::stoul(damaged.warnings[0].substr(damaged.warnings[0].find("of the ") + 7))));
}
