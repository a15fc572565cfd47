// The page walk through large blocks gives every page libogg's own sync
// finds, with its bytes, across block boundaries and pages of the largest
// size, and stops where the pages stop; so does a walk long enough for its
// blocks to be read ahead by threads.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "formats/ogg/page_reader.h"
#include "support/files.h"
#include "support/temp_dir.h"

using namespace formats::ogg;
using testing_support::Bytes;

namespace {

// Pages of packets of every size up to several pages' worth, more than
// three of the walker's blocks in all (or `bytes`); `large`: pages of the
// largest size almost all, which the walker passes over by seeking.
Bytes varied_pages(bool large = false, std::size_t bytes = std::size_t{7} << 19) {
    ogg_stream_state stream;
    ogg_stream_init(&stream, 77);
    std::mt19937 random(5);
    Bytes file;
    Bytes packet;
    for (long n = 0; file.size() < bytes; ++n) {
        const std::size_t size = large || n % 40 == 0 ? 200000 : random() % 3000;
        packet.assign(size, static_cast<std::uint8_t>(n));
        ogg_packet op{packet.data(), static_cast<long>(size), n == 0, 0, n, n};
        ogg_stream_packetin(&stream, &op);
        ogg_page page;
        while ((n % 5 == 0 ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) != 0) {
            file.insert(file.end(), page.header, page.header + page.header_len);
            file.insert(file.end(), page.body, page.body + page.body_len);
        }
    }
    ogg_stream_clear(&stream);
    return file;
}

struct Page {
    std::size_t offset;
    Bytes header, body;
};

std::vector<Page> libogg_pages(const Bytes& bytes) {
    std::vector<Page> pages;
    std::size_t offset = 0;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        pages.push_back({offset, Bytes(page.header, page.header + page.header_len), Bytes(page.body, page.body + page.body_len)});
        offset += static_cast<std::size_t>(page.header_len + page.body_len);
    }
    ogg_sync_clear(&sync);
    return pages;
}

struct Walked {
    std::vector<Page> pages;
    std::size_t last_held = 0, last_size = 0;
    std::int64_t end = 0;
};

// `bodies`: each page's body asked for, else only those of the pages that
// end within 100 bytes of the file's end.
Walked walk(const std::string& path, bool bodies = true) {
    Walked walked;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    PageWalker pages(file);
    while (pages.next()) {
        walked.pages.push_back({static_cast<std::size_t>(pages.offset()),
                                Bytes(pages.header(), pages.header() + header_length(pages.header())), {}});
        if (bodies || pages.end() + 100 >= static_cast<std::int64_t>(std::filesystem::file_size(path))) {
            const unsigned char* header = pages.header();
            const std::size_t held = pages.body_held();
            walked.pages.back().body.assign(pages.body(), pages.body() + held);
            // Reading the body leaves the header where it was.
            EXPECT_EQ(pages.header(), header);
            EXPECT_EQ(Bytes(header, header + header_length(header)), walked.pages.back().header);
        }
        EXPECT_EQ(pages.body_offset(), pages.offset() + static_cast<std::int64_t>(header_length(pages.header())));
        walked.last_held = pages.body_held();
        walked.last_size = pages.body_size();
    }
    EXPECT_FALSE(pages.next());
    walked.end = pages.end();
    std::fclose(file);
    return walked;
}

// `bodies`: compared too, else only the last page's.
void expect_same(const std::vector<Page>& walked, const std::vector<Page>& expected, bool bodies = true) {
    ASSERT_EQ(walked.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i));
        EXPECT_EQ(walked[i].offset, expected[i].offset);
        EXPECT_EQ(walked[i].header, expected[i].header);
        if (bodies || i + 1 == expected.size()) {
            EXPECT_EQ(walked[i].body, expected[i].body);
        }
    }
}

}  // namespace

class PageWalkerShapes : public testing::TestWithParam<bool> {};

TEST_P(PageWalkerShapes, GivesEveryPageWithItsBytes) {
    testing_support::TempDir dir;
    const Bytes bytes = varied_pages(GetParam());
    const std::vector<Page> expected = libogg_pages(bytes);
    ASSERT_GT(expected.size(), 50u);
    bool largest = false;
    for (const Page& page : expected) largest = largest || page.body.size() == 255 * 255;
    EXPECT_TRUE(largest);

    testing_support::write_file(dir.file("whole.ogg"), bytes);
    for (bool bodies : {true, false}) {
        SCOPED_TRACE(bodies ? "bodies read" : "bodies passed over");
        const Walked whole = walk(dir.file("whole.ogg"), bodies);
        expect_same(whole.pages, expected, bodies);
        EXPECT_EQ(whole.end, static_cast<std::int64_t>(bytes.size()));
    }

    // Bytes that are no page after the pages end the walk there.
    Bytes trailed = bytes;
    for (char c : std::string("no page here, only text that follows")) trailed.push_back(static_cast<std::uint8_t>(c));
    testing_support::write_file(dir.file("trailed.ogg"), trailed);
    const Walked after_text = walk(dir.file("trailed.ogg"));
    expect_same(after_text.pages, expected);
    EXPECT_EQ(after_text.end, static_cast<std::int64_t>(bytes.size()));
}

TEST_P(PageWalkerShapes, APageCutShortIsTheLastWithTheBytesHeld) {
    testing_support::TempDir dir;
    const Bytes bytes = varied_pages(GetParam());
    std::vector<Page> expected = libogg_pages(bytes);
    // Cut in the body of a page past the first block, and in a header.
    const Page& cut = expected[expected.size() / 2];
    for (std::size_t into : {cut.header.size() + cut.body.size() / 2, std::size_t{20}}) {
        SCOPED_TRACE("cut " + std::to_string(into) + " bytes into the page");
        const std::size_t length = cut.offset + into;
        testing_support::write_file(dir.file("cut.ogg"), Bytes(bytes.begin(), bytes.begin() + static_cast<long>(length)));
        const Walked walked = walk(dir.file("cut.ogg"), false);
        std::vector<Page> before(expected.begin(), expected.begin() + static_cast<long>(expected.size() / 2));
        if (into > cut.header.size()) {
            before.push_back({cut.offset, cut.header, Bytes(cut.body.begin(), cut.body.begin() + static_cast<long>(into - cut.header.size()))});
            EXPECT_EQ(walked.last_size, cut.body.size());
            EXPECT_EQ(walked.end, static_cast<std::int64_t>(cut.offset + cut.header.size() + cut.body.size()));
        } else {
            EXPECT_EQ(walked.end, static_cast<std::int64_t>(cut.offset));
        }
        expect_same(walked.pages, before, false);
    }
}

INSTANTIATE_TEST_SUITE_P(PageWalker, PageWalkerShapes, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "LargePages" : "SmallPages"; });

// 24 MiB of small pages and some of the largest: past the first MiBs the
// blocks are read ahead, and pages lie across their edges at every offset.
TEST(PageWalkerReadingAhead, GivesEveryPageWithItsBytes) {
    testing_support::TempDir dir;
    const Bytes bytes = varied_pages(false, std::size_t{24} << 20);
    const std::vector<Page> expected = libogg_pages(bytes);
    testing_support::write_file(dir.file("long.ogg"), bytes);
    for (bool bodies : {true, false}) {
        SCOPED_TRACE(bodies ? "bodies read" : "bodies passed over");
        const Walked walked = walk(dir.file("long.ogg"), bodies);
        expect_same(walked.pages, expected, bodies);
        EXPECT_EQ(walked.end, static_cast<std::int64_t>(bytes.size()));
    }
    // Cut in the page across the 20th MiB's edge: in its body, in its header.
    std::size_t across = 0;
    while (expected[across + 1].offset <= (std::size_t{20} << 20)) ++across;
    const Page& cut = expected[across];
    for (std::size_t into : {cut.header.size() + cut.body.size() - 1, std::size_t{20}}) {
        SCOPED_TRACE("cut " + std::to_string(into) + " bytes into the page");
        testing_support::write_file(dir.file("cut.ogg"),
                                    Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut.offset + into)));
        const Walked walked = walk(dir.file("cut.ogg"), false);
        std::vector<Page> before(expected.begin(), expected.begin() + static_cast<long>(across));
        if (into > cut.header.size()) {
            before.push_back({cut.offset, cut.header, Bytes(cut.body.begin(), cut.body.end() - 1)});
            EXPECT_EQ(walked.last_held, cut.body.size() - 1);
        }
        expect_same(walked.pages, before, false);
    }
}
