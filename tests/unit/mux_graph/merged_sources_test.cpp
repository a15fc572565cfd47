// The sources of a mux's audio merged: packets in play order across
// sources of other rates, a tie to the source given first, each packet's
// stream counted among all sources' streams; files told apart by their
// first bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mux/input/merged_sources.h"
#include "support/ac3_fixtures.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/ogg_table.h"
#include "support/temp_dir.h"

namespace {

using mux::graph::SourcePacket;
using testing_support::installed_ogg_table;

// A source of streams at given rates whose packets start where listed.
class ListedSource final : public mux::graph::PacketSource {
public:
    struct Start {
        std::size_t stream;
        std::int64_t sample;
    };
    ListedSource(const std::vector<long>& rates, std::vector<Start> starts) : starts_(std::move(starts)) {
        for (long rate : rates) {
            streams_.emplace_back();
            streams_.back().rate = rate;
        }
    }
    const std::vector<mux::graph::VorbisStream>& streams() const override { return streams_; }
    int next(SourcePacket& packet) override {
        if (next_ == starts_.size()) return 0;
        packet.stream = starts_[next_].stream;
        packet.start = starts_[next_].sample;
        packet.end = packet.start + 1;
        ++next_;
        return 1;
    }
    const std::string& error() const override { return error_; }

private:
    std::vector<mux::graph::VorbisStream> streams_;
    std::vector<Start> starts_;
    std::size_t next_ = 0;
    std::string error_;
};

// (stream, start) of every packet the merge gives, in its order.
std::vector<std::pair<std::size_t, std::int64_t>> merged(mux::graph::MergedSources& sources) {
    std::vector<std::pair<std::size_t, std::int64_t>> order;
    SourcePacket packet;
    while (sources.next(packet) == 1) order.emplace_back(packet.stream, packet.start);
    return order;
}

TEST(MergedSources, GivesPacketsInPlayOrderATieToTheSourceGivenFirst) {
    mux::graph::MergedSources sources;
    // Two streams at 1000 Hz in file order, then one at 2000 Hz: its
    // sample 2000 plays with the first source's 1000.
    sources.add(std::make_unique<ListedSource>(std::vector<long>{1000, 1000},
                                               std::vector<ListedSource::Start>{{0, 0}, {1, 0}, {0, 1000}, {1, 1500}}));
    sources.add(std::make_unique<ListedSource>(std::vector<long>{2000},
                                               std::vector<ListedSource::Start>{{0, 0}, {0, 1000}, {0, 2000}, {0, 5000}}));
    ASSERT_EQ(sources.streams().size(), 3u);
    EXPECT_EQ(sources.streams()[2].rate, 2000);
    const std::vector<std::pair<std::size_t, std::int64_t>> expected = {
        {0, 0}, {1, 0}, {2, 0}, {2, 1000}, {0, 1000}, {2, 2000}, {1, 1500}, {2, 5000}};
    EXPECT_EQ(merged(sources), expected);
}

TEST(MergedSources, TellsFilesByTheirFirstBytes) {
    testing_support::TempDir dir;
    const std::string ogg = dir.file("a.ogg"), ac3 = dir.file("b.ac3"), text = dir.file("c.txt"),
                      empty = dir.file("d.ac3");
    testing_support::write_file(ogg, testing_support::encode_vorbis({}).bytes);
    testing_support::write_file(ac3, testing_support::ac3_stream({}, 3));
    testing_support::write_file(text, std::string("OggT is not the capture pattern\n"));
    testing_support::write_file(empty, std::string());

    mux::graph::MergedSources sources;
    ASSERT_TRUE(sources.open(installed_ogg_table(), "", {ac3, ogg})) << sources.error();
    ASSERT_EQ(sources.streams().size(), 2u);
    EXPECT_EQ(sources.streams()[0].frame_samples, 1536);  // the AC-3 file's, an OGM audio stream
    EXPECT_EQ(sources.streams()[0].rate, 48000);
    EXPECT_EQ(sources.streams()[1].frame_samples, 0);  // the Ogg file's Vorbis stream
    EXPECT_EQ(sources.streams()[1].rate, 44100);
    std::vector<std::size_t> counts(2, 0);
    SourcePacket packet;
    while (sources.next(packet) == 1) ++counts[packet.stream];
    EXPECT_EQ(counts[0], 3u);
    EXPECT_GT(counts[1], 0u);

    for (const std::string& refused : {text, empty}) {
        mux::graph::MergedSources none;
        EXPECT_FALSE(none.open(installed_ogg_table(), ogg, {refused}));
        EXPECT_NE(none.error().find("is no Ogg Vorbis, AC-3, MP3 or WAVE file"), std::string::npos) << none.error();
    }
}

}  // namespace
