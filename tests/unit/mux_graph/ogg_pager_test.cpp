// OggPager against libogg itself: the same packets, asked for pages the
// ways the OGM writer asks (pageout only when a page may be ready, flushes
// before key frames and of whole header runs, the stream's end), give the
// same pages byte for byte, checksums included, at the same packets; also
// with the packets' buffers handed over and every page's pieces read only
// once all packets are in, as pages waiting to be interleaved are.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "mux/ogm/ogg_pager.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct PageOut {
    std::size_t after_packet;  // the packet whose packetin the page followed
    Bytes bytes;               // header and body
};

struct Case {
    std::string name;
    std::function<std::size_t(std::size_t)> size;  // of packet i
    std::size_t packets;
    std::function<bool(std::size_t)> flush_before = [](std::size_t) { return false; };  // packet i
};

// libogg's stream state or the pager, behind one face.
struct LibOgg {
    ogg_stream_state stream;
    LibOgg() { ogg_stream_init(&stream, 7); }
    ~LibOgg() { ogg_stream_clear(&stream); }
    void packetin(ogg_packet& packet) { ogg_stream_packetin(&stream, &packet); }
    bool pageout(ogg_page& page) { return ogg_stream_pageout(&stream, &page) != 0; }
    bool flush(ogg_page& page) { return ogg_stream_flush(&stream, &page) != 0; }
};
struct Pager {
    mux::graph::OggPager stream{7};
    void packetin(ogg_packet& packet) { stream.packetin(packet); }
    bool pageout(ogg_page& page) { return stream.page_may_be_ready() && stream.pageout(page); }
    bool flush(ogg_page& page) { return stream.flush(page); }
};

// The pager with the packets' buffers taken, each page kept as the
// interleaver keeps one that waits: its header copied, its pieces held by
// their buffers, read only at the end.
struct TakingPager {
    struct Held {
        Bytes header;
        std::vector<mux::graph::PageSlice> body;
        std::vector<mux::graph::PageBuffer> owners;
    };
    mux::graph::OggPager stream{7};
    std::vector<Held> held;
    Bytes given;
    void packetin(ogg_packet& packet) {
        // A prefix of its first byte, as the writer's flag byte in front
        // of a frame, the rest in a buffer of its own.
        const std::size_t prefix = packet.bytes > 0 ? 1 : 0;
        given.assign(packet.packet + prefix, packet.packet + packet.bytes);
        stream.take_packet(packet.packet, prefix, given, packet.granulepos, packet.e_o_s != 0);
    }
    bool keep(bool found, const mux::graph::PageView& page) {
        if (!found) return false;
        Held h{Bytes(page.header, page.header + page.header_bytes), {}, {}};
        for (std::size_t i = 0; i < page.slice_count; ++i) {
            h.body.push_back(page.slices[i]);
            h.owners.push_back(*page.slices[i].owner);
        }
        held.push_back(std::move(h));
        return true;
    }
    bool pageout(ogg_page&) {
        mux::graph::PageView page;
        return stream.page_may_be_ready() && keep(stream.pageout(page), page);
    }
    bool flush(ogg_page&) {
        mux::graph::PageView page;
        return keep(stream.flush(page), page);
    }
};

template <typename Stream>
std::vector<PageOut> page(const Case& c) {
    Stream stream;
    std::vector<PageOut> pages;
    const auto take = [&](ogg_page& page, std::size_t after) {
        if constexpr (std::is_same_v<Stream, TakingPager>) {
            pages.push_back({after, {}});
            return;
        }
        PageOut out{after, Bytes(page.header, page.header + page.header_len)};
        out.bytes.insert(out.bytes.end(), page.body, page.body + page.body_len);
        pages.push_back(out);
    };
    Bytes data;
    ogg_page page;
    for (std::size_t i = 0; i < c.packets; ++i) {
        if (c.flush_before(i))
            while (stream.flush(page)) take(page, i);
        data.resize(c.size(i));
        for (std::size_t b = 0; b < data.size(); ++b) data[b] = static_cast<unsigned char>(i * 31 + b);
        ogg_packet packet{};
        packet.packet = data.data();
        packet.bytes = static_cast<long>(data.size());
        packet.b_o_s = i == 0 ? 1 : 0;
        packet.e_o_s = i + 1 == c.packets ? 1 : 0;
        packet.granulepos = i < 3 ? 0 : static_cast<ogg_int64_t>(i) * 1152 - 500;
        packet.packetno = static_cast<ogg_int64_t>(i);
        stream.packetin(packet);
        while (stream.pageout(page)) take(page, i);
    }
    while (stream.flush(page)) take(page, c.packets);
    if constexpr (std::is_same_v<Stream, TakingPager>) {
        for (std::size_t p = 0; p < pages.size(); ++p) {
            pages[p].bytes = stream.held[p].header;
            for (const mux::graph::PageSlice& slice : stream.held[p].body)
                pages[p].bytes.insert(pages[p].bytes.end(), slice.data, slice.data + slice.bytes);
        }
    }
    return pages;
}

TEST(OggPager, PagesAsLibOggDoesByteForByte) {
    const std::vector<Case> cases = {
        {"tiny audio packets: pages close on 4096 bytes or 255 lacing values",
         [](std::size_t i) { return 1 + (i * 7) % 40; }, 5000},
        {"one-byte packets: pages close on 255 lacing values", [](std::size_t) { return std::size_t{1}; }, 2000},
        {"packets of 254 and 255 bytes: lacing values pile up", [](std::size_t i) { return 254 + i % 2; }, 1500},
        {"frames of 300 to 9000 bytes, some across pages", [](std::size_t i) { return 300 + (i * 2711) % 8700; }, 400},
        {"a page held to its fourth packet past 4096 bytes", [](std::size_t i) { return i % 5 == 0 ? 5000 : 3; }, 600},
        {"empty packets among small ones", [](std::size_t i) { return i % 3 == 0 ? 0 : 20; }, 3000},
        {"frames larger than a page's 255 lacing values", [](std::size_t i) { return 20000 + (i * 977) % 90000; }, 120},
        {"video: a flush before every twelfth frame", [](std::size_t i) { return 200 + (i * 4099) % 30000; }, 600,
         [](std::size_t i) { return i > 0 && i % 12 == 0; }},
        {"headers flushed one by one, then small packets", [](std::size_t i) { return i < 3 ? 30 + i * 3000 : 17; },
         3000, [](std::size_t i) { return i > 0 && i <= 3; }},
        {"a flush before every packet", [](std::size_t i) { return (i * 131) % 700; }, 500,
         [](std::size_t) { return true; }},
        {"a single packet", [](std::size_t) { return std::size_t{100}; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PageOut> theirs = page<LibOgg>(c);
        ASSERT_GT(theirs.size(), c.packets > 1 ? 1u : 0u);
        for (const std::vector<PageOut>& ours : {page<Pager>(c), page<TakingPager>(c)}) {
            ASSERT_EQ(ours.size(), theirs.size());
            for (std::size_t p = 0; p < theirs.size(); ++p) {
                EXPECT_EQ(ours[p].after_packet, theirs[p].after_packet) << "page " << p;
                ASSERT_EQ(ours[p].bytes, theirs[p].bytes) << "page " << p;
            }
        }
    }
}

}  // namespace
