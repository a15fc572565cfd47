// page_may_be_ready against libogg itself: a stream asked for pages only
// when it says one may be ready gives the same pages, at the same packets,
// as a stream asked after every packet.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "mux/ogm/page_ready.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct PageOut {
    std::size_t after_packet;  // the packet whose packetin the page followed
    Bytes bytes;               // header and body
};

// Pages `sizes` packets through libogg, asking for pages after each one
// (only when `guarded` says one may be ready), then flushes the rest.
std::vector<PageOut> page(const std::vector<std::size_t>& sizes, bool guarded) {
    ogg_stream_state stream;
    ogg_stream_init(&stream, 7);
    std::vector<PageOut> pages;
    const auto take = [&](ogg_page& page, std::size_t after) {
        PageOut out{after, Bytes(page.header, page.header + page.header_len)};
        out.bytes.insert(out.bytes.end(), page.body, page.body + page.body_len);
        pages.push_back(out);
    };
    Bytes data;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        data.assign(sizes[i], static_cast<unsigned char>(i * 31 + 1));
        ogg_packet packet{};
        packet.packet = data.data();
        packet.bytes = static_cast<long>(data.size());
        packet.b_o_s = i == 0 ? 1 : 0;
        packet.e_o_s = i + 1 == sizes.size() ? 1 : 0;
        packet.granulepos = static_cast<ogg_int64_t>(i) * 128;
        packet.packetno = static_cast<ogg_int64_t>(i);
        ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        while ((!guarded || mux::graph::page_may_be_ready(stream)) && ogg_stream_pageout(&stream, &page) != 0)
            take(page, i);
    }
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) take(page, sizes.size());
    ogg_stream_clear(&stream);
    return pages;
}

struct Case {
    std::string name;
    std::function<std::size_t(std::size_t)> size;  // of packet i
    std::size_t packets;
};

TEST(PageReady, AskingOnlyWhenAPageMayBeReadyGivesLibOggsOwnPages) {
    const std::vector<Case> cases = {
        {"tiny audio packets: pages close on 4096 bytes or 255 lacing values",
         [](std::size_t i) { return 1 + (i * 7) % 40; }, 5000},
        {"one-byte packets: pages close on 255 lacing values", [](std::size_t) { return std::size_t{1}; }, 2000},
        {"packets of 254 and 255 bytes: lacing values pile up", [](std::size_t i) { return 254 + i % 2; }, 1500},
        {"frames of 300 to 9000 bytes, some across pages", [](std::size_t i) { return 300 + (i * 2711) % 8700; }, 400},
        {"a page held to its fourth packet past 4096 bytes", [](std::size_t i) { return i % 5 == 0 ? 5000 : 3; }, 600},
        {"empty packets among small ones", [](std::size_t i) { return i % 3 == 0 ? 0 : 20; }, 3000},
        {"a single packet", [](std::size_t) { return std::size_t{100}; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::size_t> sizes;
        for (std::size_t i = 0; i < c.packets; ++i) sizes.push_back(c.size(i));
        const std::vector<PageOut> every = page(sizes, false), guarded = page(sizes, true);
        ASSERT_EQ(guarded.size(), every.size());
        ASSERT_GT(every.size(), c.packets > 1 ? 1u : 0u);
        for (std::size_t p = 0; p < every.size(); ++p) {
            EXPECT_EQ(guarded[p].after_packet, every[p].after_packet) << "page " << p;
            EXPECT_EQ(guarded[p].bytes, every[p].bytes) << "page " << p;
        }
    }
}

}  // namespace
