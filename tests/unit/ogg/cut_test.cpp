// The cutter on small fixtures encoded with libvorbisenc: the messages and
// results of every failure, and the shape of both outputs as libogg reads
// them back, checked against the encoder's own packet and page positions.
#include <gtest/gtest.h>

#include <ogg/ogg.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ogg/cut_ogg_file.h"
#include "ogg/cut_parts.h"
#include "ogg/cut_state.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/ogg_table.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Bytes;
using testing_support::installed_ogg_table;
using testing_support::VorbisFixture;

// 3 s of stereo at 44.1 kHz: about ten audio pages.
const VorbisFixture& fixture() {
    static const VorbisFixture f = testing_support::encode_vorbis({44100, 2, 0.3f, 132300, 1234, 7});
    return f;
}

struct Outcome {
    int result;
    std::string messages;
    Bytes first, second;
    bool first_exists, second_exists;
};

const Bytes kKept = {'k', 'e', 'e', 'p'};

// With `outputs_exist`, files of the outputs' names hold kKept before the cut.
Outcome run_cut_on(const Bytes& input, long cut_point, bool outputs_exist = false) {
    testing_support::TempDir dir;
    testing_support::write_file(dir.file("in.ogg"), input);
    if (outputs_exist) {
        testing_support::write_file(dir.file("a.ogg"), kKept);
        testing_support::write_file(dir.file("b.ogg"), kKept);
    }
    Outcome out;
    testing::internal::CaptureStderr();
    out.result = ogg::cut_file(installed_ogg_table(), dir.file("in.ogg").c_str(), dir.file("a.ogg").c_str(),
                               dir.file("b.ogg").c_str(), cut_point);
    out.messages = testing::internal::GetCapturedStderr();
    out.first_exists = testing_support::file_exists(dir.file("a.ogg"));
    out.second_exists = testing_support::file_exists(dir.file("b.ogg"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}),
              1 + out.first_exists + out.second_exists)
        << "no temporary file left";
    if (out.first_exists) out.first = testing_support::read_file(dir.file("a.ogg"));
    if (out.second_exists) out.second = testing_support::read_file(dir.file("b.ogg"));
    return out;
}

// An Ogg page made by hand: one packet of `body` bytes laced as given.
Bytes hand_page(std::uint8_t version, std::uint8_t flags, const std::vector<std::uint8_t>& lacing, const Bytes& body) {
    Bytes page = {'O', 'g', 'g', 'S', version, flags};
    for (int i = 0; i < 8; ++i) page.push_back(0xff);  // granule -1
    for (std::uint8_t b : {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) page.push_back(b);  // serial, sequence, crc
    page.push_back(static_cast<std::uint8_t>(lacing.size()));
    page.insert(page.end(), lacing.begin(), lacing.end());
    page.insert(page.end(), body.begin(), body.end());
    testing_support::fix_page_checksum(page, 0);
    return page;
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(OggCut, HeaderStageFailures) {
    const VorbisFixture& f = fixture();
    Bytes wrong_comment = f.bytes;
    const std::size_t page1 = f.pages[1].offset;
    wrong_comment[page1 + 27 + wrong_comment[page1 + 26]] = 0x05;  // comment header type 3 -> 5
    testing_support::fix_page_checksum(wrong_comment, page1);
    Bytes headers = testing_support::bytes_before_page(f, 2);

    struct Case {
        const char* name;
        Bytes input;
        const char* message;
    };
    const Case cases[] = {
        {"empty", {}, "Input not ogg.\n"},
        {"text", Bytes{'n', 'o', 't', ' ', 'o', 'g', 'g', '\n'}, "Input not ogg.\n"},
        {"first page past 4096 bytes", concat(Bytes(5000, 'x'), f.bytes), "Input not ogg.\n"},
        {"first page of a newer Ogg version", hand_page(1, 2, {5}, Bytes{1, 2, 3, 4, 5}), "Error in first page\n"},
        {"first packet goes on past its page", hand_page(0, 2, {255}, Bytes(255, 1)), "error in first packet\n"},
        {"not Vorbis", hand_page(0, 2, {5}, Bytes{'h', 'e', 'l', 'l', 'o'}), "Error in primary header: not vorbis?\n"},
        {"comment header damaged", wrong_comment, "Secondary header corrupt\n"},
        {"ends after the first header", testing_support::bytes_before_page(f, 1), "EOF in headers\n"},
        {"ends inside the second header page",
         Bytes(f.bytes.begin(), f.bytes.begin() + static_cast<long>(page1 + f.pages[1].length / 2)),
         "EOF in headers\n"},
    };
    ASSERT_EQ(headers.size(), f.pages[2].offset);
    for (const auto& c : cases) {
        for (bool outputs_exist : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (outputs_exist ? ", over existing files" : ""));
            const Outcome out = run_cut_on(c.input, 20000, outputs_exist);
            EXPECT_EQ(out.result, 1);
            EXPECT_EQ(out.messages, std::string(c.message) + "Error reading headers\n");
            // Nothing is written: files of those names keep what they held,
            // and none is created.
            EXPECT_EQ(out.first_exists, outputs_exist);
            EXPECT_EQ(out.second_exists, outputs_exist);
            if (outputs_exist) {
                EXPECT_TRUE(out.first == kKept && out.second == kKept);
            }
        }
    }
}

TEST(OggCut, CutPointsThatCannotBeServed) {
    const VorbisFixture& f = fixture();
    const Bytes headers_only = testing_support::bytes_before_page(f, 2);
    const Bytes no_eos = testing_support::without_eos_mark(f);
    const std::string not_within = "Cutpoint not within stream. Second file will be empty\n";
    const std::string too_short = "Unhandled special case: first file too short?\n";
    const std::string first_failed = "Error writing first output file\n";
    struct Case {
        const char* name;
        const Bytes& input;
        long cut_point;
        std::string messages;
        std::size_t first_packets;  // header and audio packets in the first output; 0: no outputs kept
    };
    const std::size_t audio = f.packet_ends.size();
    const Case cases[] = {
        // At or past the end the first output holds the whole stream, the
        // second its headers: both are kept, and the cut still fails.
        {"past the end", f.bytes, 1000000, "Found EOS before cut point.\n" + not_within + first_failed, 3 + audio},
        {"past the end, no end page", no_eos, 1000000,
         "Setting eos: update sync returned 0\n" + not_within + first_failed, 3 + audio},
        {"no audio at all", headers_only, 100, "Setting eos: update sync returned 0\n" + not_within + first_failed, 3},
        {"at the very end", f.bytes, static_cast<long>(f.frames),
         "Found EOS before cut point.\n" + not_within + first_failed, 3 + audio},
        {"at the very end, no end page", no_eos, static_cast<long>(f.frames),
         "Setting eos: update sync returned 0\n" + not_within + first_failed, 3 + audio},
        {"before the start", f.bytes, -1, too_short + first_failed, 0},
    };
    const auto in = testing_support::read_ogg(f.bytes);
    for (const auto& c : cases) {
        for (bool outputs_exist : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (outputs_exist ? ", over existing files" : ""));
            const Outcome out = run_cut_on(c.input, c.cut_point, outputs_exist);
            EXPECT_EQ(out.result, 1);
            EXPECT_EQ(out.messages, c.messages);
            if (c.first_packets == 0) {
                EXPECT_EQ(out.first_exists, outputs_exist);
                EXPECT_EQ(out.second_exists, outputs_exist);
                if (outputs_exist) {
                    EXPECT_TRUE(out.first == kKept && out.second == kKept);
                }
                continue;
            }
            const auto first = testing_support::read_ogg(out.first), second = testing_support::read_ogg(out.second);
            EXPECT_EQ(second.packets.size(), 3u) << "the second output holds its headers only";
            ASSERT_EQ(first.packets.size(), c.first_packets);
            for (std::size_t k = 0; k < first.packets.size(); ++k)
                EXPECT_TRUE(first.packets[k].data == in.packets[k].data) << "packet " << k;
            EXPECT_EQ(first.pages.back().granule, c.first_packets > 3 ? f.frames : 0);
        }
    }
}

// The first packet (by the encoder's count) that ends past `cut`.
std::size_t straddling_index(const VorbisFixture& f, std::int64_t cut) {
    std::size_t i = 0;
    while (f.packet_ends[i] <= cut) ++i;
    return i;
}

void expect_cut_shape(const VorbisFixture& f, const Bytes& input, std::int64_t cut, const Outcome& out) {
    ASSERT_EQ(out.result, 0) << out.messages;
    const auto in = testing_support::read_ogg(input);
    const auto first = testing_support::read_ogg(out.first), second = testing_support::read_ogg(out.second);
    ASSERT_FALSE(first.damaged || second.damaged);
    const std::size_t straddling = straddling_index(f, cut);
    const bool final_packet = straddling + 1 == f.packet_ends.size();

    // First: the headers, the packets before the straddling one, and that
    // one at the cut point, ending the stream.
    EXPECT_EQ(first.pages.front().serial, in.pages.front().serial);
    EXPECT_EQ(first.packets.size(), 3 + straddling + 1);
    EXPECT_EQ(first.pages.back().granule, cut);
    EXPECT_TRUE(first.pages.back().eos);
    for (std::size_t i = 0; i + 1 < first.pages.size(); ++i) EXPECT_FALSE(first.pages[i].eos);

    // Second: the headers, the packet before the straddling one and that one
    // on a page of their own, then every later packet; an end page at the end.
    EXPECT_LE(second.pages.front().serial, 32767u);
    ASSERT_EQ(second.packets.size(), 3 + 2 + (f.packet_ends.size() - straddling - 1));
    std::size_t audio_page = 0;
    while (second.pages[audio_page].granule == 0) ++audio_page;
    EXPECT_EQ(second.packets[4].granulepos, second.pages[audio_page].granule) << "two packets on the first page";
    if (final_packet) {
        // Its one page keeps everything from where the packet's samples begin.
        const std::int64_t start = straddling == 0 ? 0 : f.packet_ends[straddling - 1];
        EXPECT_EQ(second.pages.back().granule, f.frames - start);
    } else {
        EXPECT_EQ(second.pages[audio_page].granule, f.packet_ends[straddling] - cut);
        EXPECT_EQ(second.pages.back().granule, f.frames - cut);
    }
    EXPECT_TRUE(second.pages.back().eos);
    EXPECT_TRUE(second.packets.back().eos);
    for (std::size_t i = 0; i + 1 < second.pages.size(); ++i) EXPECT_FALSE(second.pages[i].eos);
    // Every packet that ends on a page keeps its place: positions rebased.
    for (std::size_t k = 5; k + 1 < second.packets.size(); ++k)
        if (second.packets[k].granulepos != -1) {
            EXPECT_EQ(second.packets[k].granulepos, f.packet_ends[straddling + k - 4] - cut) << k;
        }

    // And every packet keeps its bytes: the cut copies and holds packets
    // while libogg's buffers move under them.
    ASSERT_EQ(in.packets.size(), 3 + f.packet_ends.size());
    for (std::size_t k = 0; k < first.packets.size(); ++k)
        EXPECT_TRUE(first.packets[k].data == in.packets[k].data) << "first output, packet " << k;
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_TRUE(second.packets[k].data == in.packets[k].data) << "second output, header " << k;
    for (std::size_t k = 3; k < second.packets.size(); ++k)
        EXPECT_TRUE(second.packets[k].data == in.packets[straddling + k - 1].data) << "second output, packet " << k;
}

TEST(OggCut, CutPointsAcrossTheStream) {
    const VorbisFixture& f = fixture();
    const auto& ends = f.packet_ends;
    std::size_t first_audio = 0;
    while (f.pages[first_audio].header) ++first_audio;
    const std::int64_t first_page_end = f.pages[first_audio].granule;
    const std::int64_t second_page_end = f.pages[first_audio + 1].granule;
    const std::int64_t last_page_start = f.pages[f.pages.size() - 2].granule;
    struct Case {
        const char* name;
        std::int64_t cut;
        const char* messages;
    };
    const Case cases[] = {
        // The first packet yields no samples: the second ends at ends[1].
        {"inside the second packet of the first audio page", ends[1] - 3, ""},
        {"end of the second packet, on the first audio page", ends[1], ""},
        {"end of the first audio page", first_page_end, ""},
        {"just past the first audio page", first_page_end + 1, ""},
        {"end of a middle page", second_page_end, ""},
        {"inside a packet in the middle", (ends[ends.size() / 2] + ends[ends.size() / 2 + 1]) / 2, ""},
        {"inside the last page, which ends the stream", last_page_start + 1, "Found EOS before cut point.\n"},
        {"inside the final packet", (ends[ends.size() - 2] + f.frames) / 2, "Found EOS before cut point.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.cut));
        const Outcome out = run_cut_on(f.bytes, static_cast<long>(c.cut));
        EXPECT_EQ(out.messages, c.messages);
        expect_cut_shape(f, f.bytes, c.cut, out);
    }
}

TEST(OggCut, InputWithoutEndPageStillEndsTheSecondOutput) {
    const VorbisFixture& f = fixture();
    const Bytes no_eos = testing_support::without_eos_mark(f);
    for (std::int64_t cut : {f.packet_ends[5] + 10, f.pages[f.pages.size() - 2].granule + 5}) {
        SCOPED_TRACE(cut);
        const Outcome out = run_cut_on(no_eos, static_cast<long>(cut));
        EXPECT_EQ(out.messages, "Update sync returned 0, setting eos\n");
        expect_cut_shape(f, no_eos, cut, out);
    }
}

// An input stream that delivers the first `limit` bytes of `bytes`, then
// fails as a disk with a bad sector does.
struct FailingSource {
    const Bytes* bytes;
    std::size_t limit;
    std::size_t offset = 0;
};

ssize_t read_until_failure(void* cookie, char* buffer, std::size_t size) {
    auto* source = static_cast<FailingSource*>(cookie);
    if (source->offset >= source->limit) {
        errno = EIO;
        return -1;
    }
    const std::size_t count = std::min(size, source->limit - source->offset);
    std::copy_n(source->bytes->data() + source->offset, count, buffer);
    source->offset += count;
    return static_cast<ssize_t>(count);
}

TEST(OggCut, ReadErrorOfTheInputIsAFailure) {
    const VorbisFixture& f = fixture();
    // The cut on page 6; the reads fail inside page 4 or near the end.
    const std::int64_t cut = f.pages[5].granule + 10;
    const std::size_t before_cut = f.pages[4].offset + 1;
    const std::size_t after_cut = f.pages[f.pages.size() - 3].offset;
    ASSERT_GT(f.pages.size(), 10u);
    struct Case {
        const char* name;
        std::size_t limit;
        std::string messages;
    };
    const Case cases[] = {
        // Ending the second output at the error would pass a short half for
        // the whole.
        {"after the cut page", after_cut, "Error reading input file\nError writing second output file\n"},
        {"before the cut page", before_cut,
         "Error reading input file\nSetting eos: update sync returned 0\n"
         "Cutpoint not within stream. Second file will be empty\nError writing first output file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FailingSource source{&f.bytes, c.limit};
        std::FILE* input = fopencookie(&source, "rb", {read_until_failure, nullptr, nullptr, nullptr});
        std::FILE* first = std::tmpfile();
        std::FILE* second = std::tmpfile();
        ASSERT_TRUE(input && first && second);
        const ogg::OwnedCutState state = ogg::create_cut_state(installed_ogg_table(), input, first, second, cut);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ogg::run_cut(state.get()), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
        std::fclose(input);
        std::fclose(first);
        std::fclose(second);
    }
}

TEST(OggCut, CorruptPagesAreSkippedAndReported) {
    const VorbisFixture& f = fixture();
    std::size_t first_audio = 0;
    while (f.pages[first_audio].header) ++first_audio;
    Bytes damaged = f.bytes;
    const std::size_t before = first_audio + 1, after = before + 5;
    ASSERT_LT(after + 1, f.pages.size());
    damaged[f.pages[before].offset + f.pages[before].length - 1] ^= 0x55;
    damaged[f.pages[after].offset + f.pages[after].length - 1] ^= 0x55;
    // A cut between the two damaged pages; each loss shows as a bad page,
    // then as a gap in the packet sequence.
    const std::int64_t cut = f.pages[before + 2].granule + 100;
    const Outcome out = run_cut_on(damaged, static_cast<long>(cut));
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.messages,
              "Page error. Corrupt input.\nBitstream error, continuing\nRecoverable bitstream error\nBitstream error\n");
    const auto first = testing_support::read_ogg(out.first), second = testing_support::read_ogg(out.second);
    EXPECT_FALSE(first.damaged || second.damaged) << "the outputs have no holes of their own";
    EXPECT_EQ(first.pages.back().granule, cut);
    EXPECT_TRUE(second.pages.back().eos);
    // The second output counts the samples it holds: the lost page's packets
    // (and those cut apart by the loss) are not among them.
    const std::int64_t lost_at_most = f.pages[after + 1].granule - f.pages[after - 1].granule;
    EXPECT_LT(second.pages.back().granule, f.frames - cut);
    EXPECT_GE(second.pages.back().granule, f.frames - cut - lost_at_most);
}

TEST(OggCut, EmptyAudioPacketsCountNoSamples) {
    // A decoder skips a packet of no bytes: it neither yields samples nor
    // changes the block size that the next packet overlaps with. Empty
    // packets early on, at the end of the page before the cut's and after
    // the cut.
    const VorbisFixture& f = fixture();
    const std::size_t middle = f.packet_ends.size() / 2;
    const Bytes input = testing_support::with_empty_audio_packets(f, {5, middle - 1, middle + 1, middle + 6});
    const std::int64_t cut = (f.packet_ends[middle] + f.packet_ends[middle + 1]) / 2;
    const Outcome out = run_cut_on(input, static_cast<long>(cut));
    ASSERT_EQ(out.result, 0) << out.messages;
    const auto first = testing_support::read_ogg(out.first), second = testing_support::read_ogg(out.second);
    EXPECT_EQ(first.pages.back().granule, cut);
    // The straddling packet is the same as without the empty packets: the
    // second output's first audio page ends where that packet ends.
    std::size_t audio_page = 0;
    while (second.pages[audio_page].granule == 0) ++audio_page;
    EXPECT_EQ(second.pages[audio_page].granule, f.packet_ends[middle + 1] - cut);
    EXPECT_EQ(second.packets[4].data, testing_support::read_ogg(f.bytes).packets[3 + middle + 1].data);
    // No sample after the cut is lost at the end.
    EXPECT_EQ(second.pages.back().granule, f.frames - cut);
}

TEST(OggCut, PagesOfASecondLogicalStreamArePassedOver) {
    // b is shorter: it ends, with its own end page, halfway through a.
    const VorbisFixture& a = fixture();
    const VorbisFixture b = testing_support::encode_vorbis({22050, 1, 0.0f, 11025, 999, 3});
    const Bytes both = testing_support::interleave_audio_pages(a, b);
    const std::int64_t cut = a.packet_ends[a.packet_ends.size() / 2] + 77;
    const Outcome out = run_cut_on(both, static_cast<long>(cut));
    EXPECT_EQ(out.messages, "");
    expect_cut_shape(a, both, cut, out);
    for (const auto& page : testing_support::read_ogg(out.first).pages) EXPECT_EQ(page.serial, 1234u);
}

TEST(OggCut, LaterLinksOfAChainedFileFollowTheSecondHalf) {
    // A chained file is one logical stream after another (a link cut short
    // may lack its end page); a tag appended to a file is no page at all.
    const VorbisFixture& a = fixture();
    const VorbisFixture b = testing_support::encode_vorbis({22050, 1, 0.0f, 11025, 999, 3});
    Bytes tag = {'T', 'A', 'G'};
    tag.resize(128, ' ');
    const std::int64_t cut = a.packet_ends[a.packet_ends.size() / 2] + 77;
    struct Case {
        const char* name;
        Bytes input;
        const Bytes& tail;  // the second output's end, after the cut's own stream
    };
    const Bytes none;
    const Case cases[] = {
        {"two links", concat(a.bytes, b.bytes), b.bytes},
        {"two links and a tag", concat(concat(a.bytes, b.bytes), tag), b.bytes},
        {"a tag", concat(a.bytes, tag), none},
        {"a first link without its end page", concat(testing_support::without_eos_mark(a), b.bytes), b.bytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome out = run_cut_on(c.input, static_cast<long>(cut));
        EXPECT_EQ(out.messages, "");
        ASSERT_GE(out.second.size(), c.tail.size());
        EXPECT_TRUE(Bytes(out.second.end() - static_cast<long>(c.tail.size()), out.second.end()) == c.tail);
        out.second.resize(out.second.size() - c.tail.size());
        expect_cut_shape(a, a.bytes, cut, out);
    }
}

TEST(OggCut, RefusesOutputsThatWouldDestroyData) {
    testing_support::TempDir dir;
    const std::string in = dir.file("in.ogg");
    testing_support::write_file(in, fixture().bytes);
    const std::string same_as_in = dir.file("./in.ogg");
    const std::string new_name = dir.file("new.ogg"), new_name_again = dir.file("./new.ogg");
    struct Case {
        const char* name;
        std::string first, second;
        const char* message;
    };
    const Case cases[] = {
        {"first output is the input", same_as_in, dir.file("b.ogg"), "Output file is the input file\n"},
        {"second output is the input", dir.file("a.ogg"), same_as_in, "Output file is the input file\n"},
        {"both outputs one new file", new_name, new_name_again, "Both output files are the same file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ogg::cut_file(installed_ogg_table(), in.c_str(), c.first.c_str(), c.second.c_str(), 20000), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(testing_support::read_file(in), fixture().bytes);
        EXPECT_FALSE(testing_support::file_exists(dir.file("a.ogg")) || testing_support::file_exists(dir.file("b.ogg")) ||
                     testing_support::file_exists(new_name));
    }
}

TEST(OggCut, FilesThatCannotBeOpenedFailWithoutEndingTheProcess) {
    testing_support::TempDir dir;
    const std::string in = dir.file("in.ogg"), nowhere = dir.file("missing/x.ogg");
    testing_support::write_file(in, fixture().bytes);
    struct Case {
        const char* name;
        std::string input, first, second;
        const char* message;
        bool first_created;
    };
    const Case cases[] = {
        {"input", dir.file("absent.ogg"), dir.file("a.ogg"), dir.file("b.ogg"), "Error opening input file\n", false},
        {"first output", in, nowhere, dir.file("b.ogg"), "Error opening first output file\n", false},
        {"second output", in, dir.file("a.ogg"), nowhere, "Error opening second output file\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(dir.file("a.ogg").c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(ogg::cut_file(installed_ogg_table(), c.input.c_str(), c.first.c_str(), c.second.c_str(), 20000), 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(testing_support::file_exists(dir.file("a.ogg")), c.first_created);
        if (c.first_created) {
            EXPECT_TRUE(testing_support::read_file(dir.file("a.ogg")).empty());
        }
        EXPECT_FALSE(testing_support::file_exists(dir.file("b.ogg")));
    }
}

TEST(OggCut, MissingEntryIsRefusedBeforeAnyFileIsTouched) {
    struct Case {
        const char* name;
        void (*spoil)(ogg::OggFunctionTable&);
    };
    const Case cases[] = {
        {"ogg_page_eos", [](ogg::OggFunctionTable& t) { t.ogg_page_eos = nullptr; }},
        {"vorbis_packet_blocksize", [](ogg::OggFunctionTable& t) { t.vorbis_packet_blocksize = nullptr; }},
        {"empty table", [](ogg::OggFunctionTable& t) { t = ogg::OggFunctionTable{}; }},
    };
    testing_support::TempDir dir;
    testing_support::write_file(dir.file("in.ogg"), fixture().bytes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ogg::OggFunctionTable table = installed_ogg_table();
        c.spoil(table);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ogg::cut_file(table, dir.file("in.ogg").c_str(), dir.file("a.ogg").c_str(),
                                dir.file("b.ogg").c_str(), 20000),
                  1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Ogg and Vorbis libraries not bound\n");
        EXPECT_FALSE(testing_support::file_exists(dir.file("a.ogg")) || testing_support::file_exists(dir.file("b.ogg")));
    }
}

TEST(OggCut, HostRandomSequenceIsLeftAlone) {
    std::srand(4242);
    const int expected[3] = {std::rand(), std::rand(), std::rand()};
    std::srand(4242);
    const int head = std::rand();
    const Outcome out = run_cut_on(fixture().bytes, 30000);
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(head, expected[0]);
    EXPECT_EQ(std::rand(), expected[1]);
    EXPECT_EQ(std::rand(), expected[2]);
}

}  // namespace

TEST(OggCut, WritesThatFailAreReported) {
    // /dev/full takes a stream's buffered bytes and refuses them when they
    // reach it: for a small cut, at the closing of the file.
    if (!testing_support::file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    testing_support::TempDir dir;
    const std::string in = dir.file("in.ogg"), good = dir.file("good.ogg");
    testing_support::write_file(in, fixture().bytes);
    struct Case {
        const char* first;
        const char* second;
        const char* message;
    };
    const Case cases[] = {
        {"/dev/full", nullptr, "Error writing first output file\n"},
        {nullptr, "/dev/full", "Error writing second output file\n"},
    };
    for (const auto& c : cases) {
        for (bool exists : {false, true}) {
            SCOPED_TRACE(std::string(c.message) + (exists ? ", over an existing file" : ""));
            std::remove(good.c_str());
            if (exists) testing_support::write_file(good, std::string("keep"));
            testing::internal::CaptureStderr();
            EXPECT_EQ(ogg::cut_file(installed_ogg_table(), in.c_str(), c.first ? c.first : good.c_str(),
                                    c.second ? c.second : good.c_str(), 30000),
                      1);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
            // The other half, written in full, does not take its name either.
            EXPECT_EQ(testing_support::file_exists(good), exists);
            if (exists) {
                EXPECT_TRUE(testing_support::read_file(good) == (Bytes{'k', 'e', 'e', 'p'}));
            }
        }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "no temporary file left";

    // A disk that fills up half way (a file size limit below the halves'
    // sizes): files of the outputs' names keep what they held.
    testing_support::write_file(dir.file("a.ogg"), std::string("keep"));
    auto cut_with_an_8KiB_file_size_limit = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 8 << 10;
        setrlimit(RLIMIT_FSIZE, &limit);
        const int result = ogg::cut_file(installed_ogg_table(), in.c_str(), dir.file("a.ogg").c_str(),
                                         dir.file("b.ogg").c_str(), static_cast<long>(fixture().frames / 2));
        const bool kept = testing_support::read_file(dir.file("a.ogg")) == Bytes{'k', 'e', 'e', 'p'};
        std::_Exit(result == 1 && kept && !testing_support::file_exists(dir.file("b.ogg")) ? 0 : 1);
    };
    ASSERT_GT(fixture().bytes.size(), 2u * (8 << 10));
    EXPECT_EXIT(cut_with_an_8KiB_file_size_limit(), ::testing::ExitedWithCode(0), "Error writing first output file\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3) << "no temporary file left";
}
