// Comment headers with tags set, and chapter files read and cut per part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mux/ogm/comment_header.h"
#include "mux/author/ogm_chapters.h"

namespace {

using mux::graph::Bytes;
using mux::graph::CommentTag;

// The header check is a non-fatal EXPECT, so a refused packet marks the test failed and the
// function still returns whatever comments were read. `vendor` may be null when the caller does
// not check the vendor string.
std::vector<std::string> comments_of(const Bytes& packet, std::string* vendor = nullptr) {
    std::string kept_vendor;
    std::vector<std::string> comments;
    EXPECT_TRUE(mux::graph::read_comment_header(packet, kept_vendor, comments));
    if (vendor != nullptr) *vendor = kept_vendor;
    return comments;
}

TEST(CommentHeader, TagsReplaceTheCommentsOfTheirKeysOnly) {
    struct Row {
        std::vector<CommentTag> input;
        std::vector<CommentTag> tags;
        std::vector<std::string> output;
    };
    // Keys match whatever their case and as a whole: "language" gives way to LANGUAGE, both TITLE
    // comments go for the one Title, and TITLES stays. Kept comments hold their order, the new
    // tags follow them in the tag's own spelling, and no tags leave the list as it was. A value
    // may itself hold an equals sign.
    const std::vector<Row> rows = {
        {{}, {{"LANGUAGE", "eng"}}, {"LANGUAGE=eng"}},
        {{{"ARTIST", "x"}, {"language", "ger"}}, {{"LANGUAGE", "eng"}}, {"ARTIST=x", "LANGUAGE=eng"}},
        {{{"TITLE", "a"}, {"TITLE", "b"}, {"TITLES", "c"}}, {{"Title", "Film"}}, {"TITLES=c", "Title=Film"}},
        {{{"LANGUAGE", "eng"}}, {}, {"LANGUAGE=eng"}},
        {{{"COMMENT", "a=b"}}, {{"TITLE", "Ünïcode — ½"}}, {"COMMENT=a=b", "TITLE=Ünïcode — ½"}},
    };
    for (const Row& row : rows) {
        const Bytes input = mux::graph::comment_header("Xiph.Org libVorbis I 20200704 (Reducing Environment)", row.input);
        Bytes output;
        ASSERT_TRUE(mux::graph::comment_header_with(input, row.tags, output));
        std::string vendor;
        EXPECT_EQ(comments_of(output, &vendor), row.output);
        EXPECT_EQ(vendor, "Xiph.Org libVorbis I 20200704 (Reducing Environment)");
        EXPECT_EQ(output.back(), 1);  // the framing bit
    }
}

TEST(CommentHeader, WhatIsNoCommentHeaderIsRefused) {
    const Bytes good = mux::graph::comment_header("v", {{"A", "b"}});
    // The 10-byte copy ends inside the vendor length, which takes bytes 7 to 10. The three full
    // copies are spoiled one byte each below, so each case fails for a single reason.
    std::vector<Bytes> bad = {{}, Bytes(good.begin(), good.begin() + 10), good, good, good};
    bad[2][0] = 0x01;               // an identification header's type
    bad[3][1] = 'V';                // not "vorbis"
    // Seven bytes of type and "vorbis", four of vendor length and one of vendor "v" put the
    // comment count at byte 12. Its low byte turns from 1 into 255.
    bad[4][7 + 4 + 1] = 0xFF;       // more comments than there are bytes
    Bytes out;
    for (std::size_t i = 0; i < bad.size(); ++i)
        EXPECT_FALSE(mux::graph::comment_header_with(bad[i], {{"TITLE", "x"}}, out)) << "case " << i;
}

TEST(OgmChapters, ReadsChapterFilesAsOgmmergeWritesThem) {
    std::vector<formats::text::Chapter> chapters;
    std::string error;
    // The input has a byte order mark, chapter 2 ahead of chapter 1, mixed line ends, a blank
    // line, an empty name and no newline at the end. The literal is split after the mark because
    // the C of CHAPTER would otherwise be read as another hex digit of the escape.
    ASSERT_TRUE(formats::text::parse_chapters("\xEF\xBB\xBF"
                                           "CHAPTER02=00:10:00.500\r\nCHAPTER02NAME=Zwei — ½\r\n\r\n"
                                           "CHAPTER01=00:00:00.000\r\nCHAPTER01NAME=\r\n"
                                           "CHAPTER03=101:00:00.000\nCHAPTER03NAME=Late",
                                           chapters, error))
        << error;
    ASSERT_EQ(chapters.size(), 3u);
    EXPECT_EQ(chapters[0].time, 0);
    EXPECT_EQ(chapters[0].name, "");
    // 10 minutes and half a second are 600.5 s, times 10000000 units a second; the result no
    // longer fits 32 bits.
    EXPECT_EQ(chapters[1].time, 6005000000);
    EXPECT_EQ(chapters[1].name, "Zwei — ½");
    EXPECT_EQ(chapters[2].time, 101LL * 3600 * 10000000);

    struct Bad {
        const char* text;
        const char* error;
    };
    for (const Bad& bad : {Bad{"CHAPTER01=00:00:00.000\nTITLE=x\n", "line 2 "},
                           Bad{"CHAPTER01=0:0:0\n", "line 1 of the chapter file has no time"},
                           Bad{"CHAPTER01=00:61:00.000\n", "has no time"},
                           Bad{"CHAPTER01=00:00:00.000\nCHAPTER01=00:00:01.000\n", "times chapter 1 a second time"},
                           Bad{"CHAPTER01NAME=x\n", "has a name but no time"},
                           Bad{"CHAPTER=00:00:00.000\n", "line 1 "},
                           Bad{"CHAPTER01=00:00:00.000\nCHAPTER01NAME=\xFF\n", "not UTF-8"}}) {
        EXPECT_FALSE(formats::text::parse_chapters(bad.text, chapters, error)) << bad.text;
        EXPECT_NE(error.find(bad.error), std::string::npos) << error;
    }
}

TEST(OgmChapters, EachPartGetsItsChaptersFromItsStart) {
    const std::vector<formats::text::Chapter> chapters = {{0, "A"}, {30000000, "B"}, {60000000, "C"}};
    struct Row {
        std::int64_t start, end;  // seconds; -1: the end
        std::vector<std::string> comments;
    };
    // A part takes the chapter running at its start, moved to 0, and those that begin before its
    // end, numbered again from 1. For 4 to 7 s, B from 3 s is still running and lands on 0, and C
    // lands on 6 - 4 = 2 s. The end is exclusive: the part from 0 to 3 s has no B.
    const std::vector<Row> rows = {
        {0, -1, {"CHAPTER01=00:00:00.000", "CHAPTER01NAME=A", "CHAPTER02=00:00:03.000", "CHAPTER02NAME=B",
                 "CHAPTER03=00:00:06.000", "CHAPTER03NAME=C"}},
        {0, 3, {"CHAPTER01=00:00:00.000", "CHAPTER01NAME=A"}},
        {3, 6, {"CHAPTER01=00:00:00.000", "CHAPTER01NAME=B"}},
        {4, 7, {"CHAPTER01=00:00:00.000", "CHAPTER01NAME=B", "CHAPTER02=00:00:02.000", "CHAPTER02NAME=C"}},
        {7, -1, {"CHAPTER01=00:00:00.000", "CHAPTER01NAME=C"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> comments;
        // The -1 that stands for the end is passed unscaled; multiplied like the seconds it would
        // be another value.
        for (const CommentTag& tag :
             mux::graph::chapter_tags(chapters, row.start * 10000000, row.end < 0 ? -1 : row.end * 10000000))
            comments.push_back(tag.key + "=" + tag.value);
        EXPECT_EQ(comments, row.comments) << row.start << " to " << row.end;
    }
}

}  // namespace
