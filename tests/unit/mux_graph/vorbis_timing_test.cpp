// Vorbis packet timing from the headers through the installed libvorbis,
// against the positions libvorbisenc gave the packets it made.
#include <gtest/gtest.h>

#include "mux/ogm/vorbis_timing.h"
#include "ogg/packet_samples.h"
#include "support/ogg_fixtures.h"
#include "support/ogg_table.h"

namespace {

using testing_support::installed_ogg_table;

TEST(VorbisTiming, PacketsAddWhatTheEncoderCounted) {
    for (long rate : {44100L, 48000L, 8000L}) {
        for (int channels : {1, 2}) {
            testing_support::VorbisParams params;
            params.rate = rate;
            params.channels = channels;
            // Two seconds of sound at every rate.
            params.frames = rate * 2;
            const auto fixture = testing_support::encode_vorbis(params);
            const auto read = testing_support::read_ogg(fixture.bytes);
            mux::graph::VorbisTiming timing(installed_ogg_table());
            // A Vorbis stream begins with three header packets, which have to be read in order
            // before timing is ready. Audio therefore starts at packet 3, and packet i is compared
            // with packet_ends[i - 3].
            for (int h = 0; h < 3; ++h)
                ASSERT_TRUE(timing.read_header(h, read.packets[h].data.data(), read.packets[h].data.size()));
            ASSERT_TRUE(timing.ready());
            EXPECT_EQ(timing.rate(), rate);
            EXPECT_EQ(timing.channels(), channels);
            std::int64_t position = 0;
            for (std::size_t i = 3; i < read.packets.size(); ++i) {
                const auto& data = read.packets[i].data;
                // samples() gives what one packet adds, not a position, and depends on the packet
                // before it. Every audio packet must be passed once and in order for the sum to
                // match.
                position += timing.samples(data.data(), data.size());
                // The encoder's last position cuts the final packet short.
                if (i + 1 < read.packets.size())
                    EXPECT_EQ(position, fixture.packet_ends[i - 3]) << rate << " Hz, packet " << i;
                else
                    EXPECT_GE(position, fixture.packet_ends[i - 3]);
            }
        }
    }
}

TEST(VorbisTiming, FirstPacketAfterRestartAddsNothing) {
    const auto fixture = testing_support::encode_vorbis({});
    const auto read = testing_support::read_ogg(fixture.bytes);
    mux::graph::VorbisTiming timing(installed_ogg_table());
    for (int h = 0; h < 3; ++h) timing.read_header(h, read.packets[h].data.data(), read.packets[h].data.size());
    // Two neighbouring audio packets from inside the stream. They need not be its first, because
    // timing has seen no audio yet and so takes the first one as having nothing before it.
    const auto& a = read.packets[5].data;
    const auto& b = read.packets[6].data;
    // A Vorbis packet yields samples only where its block overlaps the one before: a quarter of
    // the previous block size plus a quarter of its own. After a block of 256, one of 2048 adds 64
    // + 512 = 576; with no block before it, a packet adds 0.
    EXPECT_EQ(timing.samples(a.data(), a.size()), 0);
    EXPECT_GT(timing.samples(b.data(), b.size()), 0);
    timing.restart();
    // The same bytes that counted above zero just now count as a first packet again. A caller that
    // jumps to another place in the stream needs this, or the new packet would be paired with one
    // that is not its neighbour.
    EXPECT_EQ(timing.samples(b.data(), b.size()), 0);
}

TEST(VorbisTiming, RefusesWhatIsNoVorbisHeaderAndSkipsEmptyPackets) {
    const auto fixture = testing_support::encode_vorbis({});
    const auto read = testing_support::read_ogg(fixture.bytes);
    mux::graph::VorbisTiming timing(installed_ogg_table());
    const std::uint8_t theora[] = {0x80, 't', 'h', 'e', 'o', 'r', 'a', 3, 2, 1};
    // A refused header must leave the object usable: after this one and the one out of order, the
    // three right headers are still accepted below.
    EXPECT_FALSE(timing.read_header(0, theora, sizeof theora));
    // Out of order.
    EXPECT_FALSE(timing.read_header(1, read.packets[1].data.data(), read.packets[1].data.size()));
    for (int h = 0; h < 3; ++h)
        ASSERT_TRUE(timing.read_header(h, read.packets[h].data.data(), read.packets[h].data.size()));
    // Once all three headers are in, another is refused, even a valid one.
    EXPECT_FALSE(timing.read_header(0, read.packets[0].data.data(), read.packets[0].data.size()));
    const std::uint8_t nothing = 0;
    // -1 tells a packet that can't be counted from one that adds 0 samples. The pointer is a real
    // one, so only the length of 0 is under test.
    EXPECT_EQ(timing.samples(&nothing, 0), -1);
}

// The block size is asked of libvorbis once per first byte: packets of
// every first byte, in an order that meets each byte again after others,
// count as libvorbis counts each of them, stream modes of one and of many.
TEST(VorbisTiming, EveryFirstByteCountsAsLibvorbisCountsIt) {
    for (long rate : {44100L, 8000L}) {
        testing_support::VorbisParams params;
        params.rate = rate;
        const auto fixture = testing_support::encode_vorbis(params);
        const auto read = testing_support::read_ogg(fixture.bytes);
        mux::graph::VorbisTiming timing(installed_ogg_table());
        vorbis_info info;
        vorbis_comment comment;
        const ogg::OggFunctionTable& lib = installed_ogg_table();
        // A second reading of the same headers, through libvorbis directly, gives the info that
        // the expected counts are taken from.
        lib.vorbis_info_init(&info);
        lib.vorbis_comment_init(&comment);
        for (int h = 0; h < 3; ++h) {
            ASSERT_TRUE(timing.read_header(h, read.packets[h].data.data(), read.packets[h].data.size()));
            ogg_packet header{};
            // ogg_packet has no const pointer, hence the cast.
            header.packet = const_cast<unsigned char*>(read.packets[h].data.data());
            header.bytes = static_cast<long>(read.packets[h].data.size());
            // libvorbis takes the identification header only from a packet marked as the beginning
            // of the stream, so the mark is set on the first header alone.
            header.b_o_s = h == 0;
            header.packetno = h;
            ASSERT_EQ(lib.vorbis_synthesis_headerin(&info, &comment, &header), 0);
        }
        // Starts at 0, as no block has come before, and is not reset between rounds, because
        // timing is not restarted between them either.
        std::int32_t previous = 0;
        for (int round = 0; round < 3; ++round)
            for (int first = 0; first < 256; ++first) {
                // 7 shares no factor with 256, so each round meets all 256 values once, in leaps:
                // 0, 7, 14, and at first = 37 the sum 259 wraps to 3. The round shifts the order
                // by one. Half of the values have the lowest bit set, which in Vorbis marks a
                // packet that is not audio; both sides must agree on those too.
                std::uint8_t data[3] = {static_cast<std::uint8_t>((first * 7 + round) & 0xFF), 0x55, 0xAA};
                ogg_packet packet{};
                packet.packet = data;
                packet.bytes = sizeof data;
                packet.packetno = 3;
                const std::int32_t expected = ogg::packet_samples(lib, &info, previous, &packet);
                EXPECT_EQ(timing.samples(data, sizeof data), expected) << "first byte " << int(data[0]);
            }
        // Frees what libvorbis allocated while it read the headers.
        lib.vorbis_comment_clear(&comment);
        lib.vorbis_info_clear(&info);
    }
}

}  // namespace
