/*
 * Makes Ogg Vorbis streams in memory with libvorbis and libogg, and records where each page and
 * audio packet ends. The same facts can be worked out again from existing bytes. Other functions
 * derive variants, either by rebuilding the pages from packets or by patching header bytes and
 * renewing the checksum. A plain reader lists pages and packets without decoding them, and the
 * rebuilding relies on it.
 */
#include "support/ogg_fixtures.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace testing_support {
namespace {

// The bytes are copied at once because the page only points into libogg's buffers, which later
// calls reuse. The offset has to be taken before they are appended.
void append_page(VorbisFixture& fixture, const ogg_page& page, bool header) {
    OggPageFacts facts;
    facts.offset = fixture.bytes.size();
    facts.length = static_cast<std::size_t>(page.header_len + page.body_len);
    facts.granule = ogg_page_granulepos(&page);
    facts.header = header;
    facts.eos = ogg_page_eos(&page) != 0;
    fixture.bytes.insert(fixture.bytes.end(), page.header, page.header + page.header_len);
    fixture.bytes.insert(fixture.bytes.end(), page.body, page.body + page.body_len);
    fixture.pages.push_back(facts);
}

// A sync layer that holds all of `bytes`.
void sync_over(ogg_sync_state& sync, const Bytes& bytes) {
    // With everything handed over at once, a later 0 from ogg_sync_pageout means the end of the
    // data, not a request for more. The caller clears the state.
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
}

}  // namespace

// Samples go in by chunks, come out of the analysis as blocks, pass through the bitrate layer as
// packets and leave libogg as pages. Each stage is emptied before the next chunk goes in.
VorbisFixture encode_vorbis(const VorbisParams& params) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, params.channels, params.rate, params.quality) != 0)
        throw std::runtime_error("libvorbisenc refused the parameters");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "convkit test fixtures");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, params.serial);

    VorbisFixture fixture;
    ogg_packet identification, comment_packet, setup;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &comment_packet, &setup);
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &comment_packet);
    ogg_stream_packetin(&stream, &setup);
    // Flushing forces the headers out even though they do not fill a page, so audio starts on a
    // page of its own, as Vorbis in Ogg requires.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) append_page(fixture, page, true);

    // Tones that move with the channel, and noise: enough for the encoder to
    // switch between short and long blocks.
    std::mt19937 noise(params.seed);
    // Noise reaches 0.2 x 4 = 0.8 in a burst and 0.2 x 0.5 = 0.1 elsewhere, on top of tones of
    // 0.3. A seed repeats the same noise with the same standard library.
    std::uniform_real_distribution<float> amplitude(-0.2f, 0.2f);
    const long chunk = 1024;
    long written = 0;
    bool done = false;
    while (!done) {
        // 110250 frames make 107 full chunks and one of 682; after that the count is 0.
        const long count = std::min(chunk, params.frames - written);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i) {
                // Time counts from the start of the stream, not of the chunk, so the tones run on
                // without a jump at chunk borders.
                const double t = static_cast<double>(written + i) / static_cast<double>(params.rate);
                // Bursts every 0.3 s make transients, and so short blocks.
                const bool burst = std::fmod(t, 0.3) < 0.02;
                for (int c = 0; c < params.channels; ++c)
                    buffer[c][i] = static_cast<float>(0.3 * std::sin(2 * M_PI * (220.0 + 110.0 * c) * t)) +
                                   amplitude(noise) * (burst ? 4.0f : 0.5f);
            }
            written += count;
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        } else {
            // Writing 0 samples declares the end of input. The encoder then marks its last packet
            // as end of stream, and the page carrying that mark ends the outer loop.
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is asked for here, because the bitrate layer hands them out below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                // Only audio packets are recorded, so index 0 is the first packet after the three
                // headers.
                fixture.packet_ends.push_back(packet.granulepos);
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append_page(fixture, page, false);
                    if (ogg_page_eos(&page)) done = true;
                }
            }
        }
    }
    fixture.frames = fixture.pages.back().granule;

    // The block and the analysis state go before the info they were set up from.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return fixture;
}

// Follows only the logical stream of the first page. Packet ends are first counted from block
// sizes, then brought into line with the granule positions on the pages.
VorbisFixture vorbis_facts(const Bytes& bytes) {
    VorbisFixture fixture;
    fixture.bytes = bytes;
    ogg_sync_state sync;
    sync_over(sync, bytes);
    ogg_stream_state stream;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    int headers = 0;
    long previous_blocksize = 0;
    std::int64_t running = 0;
    bool positioned = false;
    std::size_t next_offset = 0;
    ogg_page page;
    int result;
    while ((result = ogg_sync_pageout(&sync, &page)) != 0) {
        if (result < 0) throw std::runtime_error("damaged Ogg file");
        // Pages follow each other without gaps, since damage throws above, so adding up their
        // lengths gives each offset.
        const std::size_t offset = next_offset;
        next_offset += static_cast<std::size_t>(page.header_len + page.body_len);
        if (offset == 0) ogg_stream_init(&stream, ogg_page_serialno(&page));
        if (ogg_stream_pagein(&stream, &page) != 0) continue;  // another logical stream
        // Decided before the page's packets are taken, as they may raise the header count to 3.
        const bool header_page = headers < 3;
        const std::size_t page_first_packet = fixture.packet_ends.size();
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1) {
            if (headers < 3) {
                if (vorbis_synthesis_headerin(&info, &comment, &packet) < 0) throw std::runtime_error("not Vorbis");
                ++headers;
                continue;
            }
            const long blocksize = vorbis_packet_blocksize(&info, &packet);
            // A packet that is not audio has no block size and gets no entry in packet_ends.
            if (blocksize < 0) continue;
            // A packet completes a quarter of both block sizes together: 256 then 2048 gives 576
            // samples. The first packet has no predecessor and completes none.
            if (previous_blocksize != 0) running += (previous_blocksize + blocksize) / 4;
            previous_blocksize = blocksize;
            fixture.packet_ends.push_back(running);
        }
        const std::int64_t granule = ogg_page_granulepos(&page);
        // A granule of -1 means that no packet ends on the page, so it says nothing about
        // positions.
        if (!header_page && granule != -1) {
            // The first audio page that has a position fixes the origin. Counted ends 0, 576 and
            // 1600 on a page that says 1001600 become 1000000, 1000576 and 1001600.
            if (!positioned) {
                // Counted from 0 so far: move to where the page says it ends.
                for (std::size_t i = 0; i < fixture.packet_ends.size(); ++i)
                    fixture.packet_ends[i] += granule - running;
                running = granule;
                positioned = true;
            }
            // The last page may state less than its blocks add up to, which trims the end of the
            // stream. Counted ends of 3072 and 4096 under a granule of 4000 become 3072 and 4000.
            for (std::size_t i = page_first_packet; i < fixture.packet_ends.size(); ++i)
                fixture.packet_ends[i] = std::min(fixture.packet_ends[i], granule);
            running = granule;
        }
        fixture.pages.push_back({offset, static_cast<std::size_t>(page.header_len + page.body_len), granule,
                                 header_page, ogg_page_eos(&page) != 0});
    }
    // The stream state was set up only if a first page was read.
    if (next_offset > 0) ogg_stream_clear(&stream);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    ogg_sync_clear(&sync);
    fixture.frames = fixture.pages.back().granule;
    return fixture;
}

// Pages are copied unchanged, so the two streams need different serial numbers to be told apart
// afterwards.
Bytes interleave_audio_pages(const VorbisFixture& a, const VorbisFixture& b) {
    Bytes out;
    std::size_t next_b = 0;
    auto copy = [&out](const VorbisFixture& f, const OggPageFacts& p) {
        out.insert(out.end(), f.bytes.begin() + static_cast<long>(p.offset),
                   f.bytes.begin() + static_cast<long>(p.offset + p.length));
    };
    // b's header pages go right after a's, so each stream starts before any audio.
    for (const auto& page : a.pages)
        if (page.header) copy(a, page);
    for (const auto& page : b.pages)
        if (page.header) copy(b, page);
    while (next_b < b.pages.size() && b.pages[next_b].header) ++next_b;
    // Audio pages alternate, one from a and one from b. Once b runs out, a's go on alone; the loop
    // ends with a's pages, so b's beyond that number are not copied.
    for (const auto& page : a.pages) {
        if (page.header) continue;
        copy(a, page);
        if (next_b < b.pages.size()) copy(b, b.pages[next_b++]);
    }
    return out;
}

// Indices in after count audio packets from 0, as packet_ends does. The pages are laid out anew,
// so offsets in the given fixture do not apply to the result.
Bytes with_empty_audio_packets(const VorbisFixture& fixture, const std::vector<std::size_t>& after) {
    const OggFileRead read = read_ogg(fixture.bytes);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(read.pages.front().serial));
    Bytes out;
    ogg_page page;
    // Without flush, libogg gives out a page when it has gathered enough data or the stream ends;
    // with it, whatever is waiting goes out.
    auto write = [&](bool flush) {
        while ((flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) != 0) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    };
    std::int64_t packetno = 0;
    auto put = [&](const Bytes& data, std::int64_t granulepos, bool eos) {
        ogg_packet packet{};
        // libogg copies the data while taking the packet in, so the source may be a temporary and
        // is not changed.
        packet.packet = const_cast<unsigned char*>(data.data());
        packet.bytes = static_cast<long>(data.size());
        packet.b_o_s = packetno == 0;
        packet.e_o_s = eos;
        packet.granulepos = granulepos;
        packet.packetno = packetno++;
        ogg_stream_packetin(&stream, &packet);
    };
    for (std::size_t k = 0; k < 3; ++k) put(read.packets[k].data, 0, false);
    // Ends the header pages here, so no audio packet shares a page with them.
    write(true);
    const std::size_t audio = fixture.packet_ends.size();
    for (std::size_t i = 0; i < audio; ++i) {
        const bool last = i + 1 == audio;
        const bool empty_follows = std::find(after.begin(), after.end(), i) != after.end();
        // The end mark belongs on the final packet, so it moves to the empty one when that comes
        // last. The three headers explain the shift in the packet index.
        put(read.packets[3 + i].data, fixture.packet_ends[i], last && !empty_follows);
        // An empty packet adds no samples and so repeats the position of the packet before it.
        if (empty_follows) put(Bytes{}, fixture.packet_ends[i], last);
        // The flush closes the page right after the empty packet, making it the last one on its
        // page.
        write(empty_follows);
    }
    ogg_stream_clear(&stream);
    return out;
}

Bytes bytes_before_page(const VorbisFixture& fixture, std::size_t page) {
    // An index past the last page yields the whole stream.
    const std::size_t end = page < fixture.pages.size() ? fixture.pages[page].offset : fixture.bytes.size();
    return Bytes(fixture.bytes.begin(), fixture.bytes.begin() + static_cast<long>(end));
}

Bytes with_granule_offset(const VorbisFixture& fixture, std::int64_t offset) {
    Bytes bytes = fixture.bytes;
    for (const OggPageFacts& page : fixture.pages) {
        // Headers keep their 0, and -1 has to stay as it is because it is a marker, not a
        // position.
        if (page.header || page.granule == -1) continue;
        const auto granule = static_cast<std::uint64_t>(page.granule + offset);
        // The granule position fills bytes 6 to 13 of a page header, lowest byte first. 4096 moved
        // by 1000000 is 1004096, or 0xF5240, stored as 40 52 0F and five zeros.
        for (int i = 0; i < 8; ++i) bytes[page.offset + 6 + i] = static_cast<std::uint8_t>(granule >> (8 * i));
        // The checksum covers the header too, so a reader would reject the changed page without
        // this.
        fix_page_checksum(bytes, page.offset);
    }
    return bytes;
}

Bytes without_eos_mark(const VorbisFixture& fixture) {
    Bytes bytes = fixture.bytes;
    const std::size_t last = fixture.pages.back().offset;
    // Byte 5 holds the page's flags, and 0x04 is the end-of-stream bit; the others keep their
    // values.
    bytes[last + 5] &= static_cast<std::uint8_t>(~0x04);
    fix_page_checksum(bytes, last);
    return bytes;
}

OggFileRead read_ogg(const Bytes& bytes) {
    OggFileRead read;
    ogg_sync_state sync;
    sync_over(sync, bytes);
    ogg_stream_state stream;
    bool stream_ready = false;
    ogg_page page;
    int result;
    while ((result = ogg_sync_pageout(&sync, &page)) != 0) {
        // Damage is noted and reading goes on with the next page, unlike in vorbis_facts, which
        // throws.
        if (result < 0) {
            read.damaged = true;
            continue;
        }
        // Pages of all logical streams are listed, but packets only from the stream of the first
        // page.
        read.pages.push_back({ogg_page_granulepos(&page), static_cast<std::uint32_t>(ogg_page_serialno(&page)),
                              ogg_page_bos(&page) != 0, ogg_page_eos(&page) != 0});
        if (!stream_ready) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            stream_ready = true;
        }
        if (ogg_stream_pagein(&stream, &page) != 0) continue;
        ogg_packet packet;
        int taken;
        while ((taken = ogg_stream_packetout(&stream, &packet)) != 0) {
            // A negative answer reports a gap in the packets; those after it can still be read.
            if (taken < 0) {
                read.damaged = true;
                continue;
            }
            // The data is copied because the packet points into the stream's own storage.
            read.packets.push_back(
                {packet.granulepos, packet.packetno, Bytes(packet.packet, packet.packet + packet.bytes), packet.e_o_s != 0});
        }
    }
    if (stream_ready) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return read;
}

// The offset must be the start of a page that lies wholly within bytes.
void fix_page_checksum(Bytes& bytes, std::size_t offset) {
    // Let libogg compute it: a page whose header and body are these bytes.
    const std::size_t segments = bytes[offset + 26];
    std::size_t body = 0;
    // Byte 26 counts the segments and the table from byte 27 gives their lengths. Lengths 255, 255
    // and 40 mean a header of 30 bytes and a body of 550.
    for (std::size_t i = 0; i < segments; ++i) body += bytes[offset + 27 + i];
    ogg_page page;
    // The page points into the vector itself, so libogg writes the new checksum straight into
    // bytes.
    page.header = bytes.data() + offset;
    page.header_len = static_cast<long>(27 + segments);
    page.body = bytes.data() + offset + 27 + segments;
    page.body_len = static_cast<long>(body);
    ogg_page_checksum_set(&page);
}

}  // namespace testing_support
