// Where each kind of split request puts its parts, and what one pass over
// the inputs writes of them: parts that join to the whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "mux/parts/split_planner.h"
#include "mux/parts/write_part.h"
#include "sized_video.h"
#include "support/files.h"
#include "support/ogg_fixtures.h"
#include "support/ogg_table.h"
#include "support/temp_dir.h"

namespace {

using Kind = mux::graph::SplitRequest::Kind;
using testing_support::installed_ogg_table;

// 12 s at 10 fps, a key frame every second but at 5 s and 6 s.
std::string gapped_pattern() {
    // The pattern leaves key frames at 0, 10, 20, 30, 40, 70, 80, 90, 100 and 110. That makes ten,
    // so at most nine splits are possible, because frame 0 begins the first part anyway. The tests
    // below rest on these numbers; changing the gap or the length changes their expected splits.
    std::string pattern(120, '.');
    for (std::size_t frame = 0; frame < pattern.size(); frame += 10)
        if (frame != 50 && frame != 60) pattern[frame] = 'K';
    return pattern;
}

// Holds a video and an audio file of the same 12 s, and the part sizes built from both. A test
// fills in a request and passes it with them to plan_parts, mostly through splits(), which also
// checks that the parts join.
class SplitPlanner : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::VorbisParams params;
        // As long as the 120 frames of video: at 10 fps and 44100 Hz each frame lasts 4410
        // samples.
        params.frames = 12 * 44100;
        testing_support::write_file(ogg, testing_support::encode_vorbis(params).bytes);
        // A fatal failure here keeps the test's body from running, so no test works with sizes
        // that were not built.
        ASSERT_TRUE(sizes.build(installed_ogg_table(), video, ogg.c_str())) << sizes.error();
    }
    // The first frame of every part after the first.
    std::vector<std::int32_t> splits(const mux::graph::SplitRequest& request,
                                     std::vector<mux::graph::PlanNote>* notes = nullptr) {
        std::vector<mux::graph::PartRange> parts;
        std::vector<mux::graph::PlanNote> kept;
        std::string error;
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value. After a failure the helper goes on with whatever parts it has, which is why the
        // check of the last part first asks whether there is one.
        EXPECT_TRUE(mux::graph::plan_parts(request, video, {44100}, &sizes, parts, kept, error)) << error;
        if (notes != nullptr) *notes = kept;
        std::vector<std::int32_t> firsts;
        for (std::size_t i = 1; i < parts.size(); ++i) {
            // Neighbouring parts share their border in frames and in samples alike, so nothing is
            // lost or doubled between them. Frame 30, for example, must go with sample 132300 (30
            // × 4410).
            EXPECT_EQ(parts[i - 1].end_frame, parts[i].first_frame);
            EXPECT_EQ(parts[i - 1].audio_end, parts[i].audio_begin);
            EXPECT_EQ(parts[i].audio_begin[0], parts[i].first_frame * 4410);
            firsts.push_back(parts[i].first_frame);
        }
        // -1 stands for an open end: the last part runs to the end of the video instead of naming
        // its frame count.
        if (!parts.empty()) { EXPECT_EQ(parts.back().end_frame, -1); }
        return firsts;
    }

    // The order of these members matters. They are initialised as declared, and ogg takes its path
    // from dir; dir is also destroyed after the rest.
    testing_support::TempDir dir;
    std::string ogg = dir.file("in.ogg");
    SizedVideo video{gapped_pattern()};
    mux::graph::PartSizes sizes;
};

TEST_F(SplitPlanner, TimesAndFramesSplitAtTheKeyFrameAtOrBeforeThem) {
    struct Row {
        const char* what;
        mux::graph::SplitRequest request;
        std::vector<std::int32_t> splits;
        std::size_t notes;
    };
    // Times are in units of 100 ns, so 4.5 s becomes 45000000. A max_parts of 0 sets no limit, as
    // the first rows with their three and four parts show.
    const auto times = [](std::vector<double> seconds, std::int32_t max_parts = 0) {
        mux::graph::SplitRequest request;
        request.kind = Kind::times;
        for (double s : seconds) request.times.push_back(static_cast<std::int64_t>(s * 1e7));
        request.max_parts = max_parts;
        return request;
    };
    const auto frames = [](std::vector<std::int32_t> at) {
        mux::graph::SplitRequest request;
        request.kind = Kind::frames;
        request.frames = at;
        return request;
    };
    // Some rows traced: 5.5 s and 6.5 s both fall back over the gap to frame 40, so one split is
    // left and one note tells of the other. 0.3 s would fall on frame 0 and leave the first part
    // empty, so it moves on to frame 10. 12 s is the video's very end and 40 s lies past it; both
    // are dropped with a note each. With at most three parts the splits at 8 s and 9 s go, under a
    // single note.
    const std::vector<Row> rows = {
        {"no split", mux::graph::SplitRequest{}, {}, 0},
        {"times in order", times({2, 4.5, 8}), {20, 40, 80}, 0},
        {"times out of order", times({8, 2}), {20, 80}, 0},
        {"no key frame at 5 s or 6 s", times({5.5, 6.5}), {40}, 1},
        {"before the second key frame", times({0.3}), {10}, 0},
        {"past the end", times({3, 12, 40}), {30}, 2},
        {"at most three parts", times({2, 4, 8, 9}, 3), {20, 40}, 1},
        {"frames", frames({10, 35, 95}), {10, 30, 90}, 0},
        {"the same key frame twice", frames({31, 39}), {30}, 1},
        {"the last frame and past it", frames({119, 120}), {110}, 1},
    };
    for (const Row& row : rows) {
        std::vector<mux::graph::PlanNote> notes;
        EXPECT_EQ(splits(row.request, &notes), row.splits) << row.what;
        EXPECT_EQ(notes.size(), row.notes) << row.what;
    }
}

TEST_F(SplitPlanner, SizeSplitsFillEachPartAsFarAsItStaysWithinTheSize) {
    // part_bytes takes indices into points(), not frame numbers. The last point is the end of the
    // video, so 0 to the last index is the unsplit whole.
    const std::uint64_t whole = sizes.part_bytes(0, sizes.points().size() - 1);
    std::uint64_t stretch = 0;  // the largest part that cannot be split
    // This is the smallest size a request can keep, since a part can't end between two
    // neighbouring points. It is the first size tried below, and no size in that list may be
    // smaller, or splits() would report a failed plan.
    for (std::size_t p = 0; p + 1 < sizes.points().size(); ++p) stretch = std::max(stretch, sizes.part_bytes(p, p + 1));
    for (std::uint64_t size : {stretch, stretch + 5000, whole / 3, whole / 2 + 1000, whole, whole * 2}) {
        mux::graph::SplitRequest request;
        request.kind = Kind::size;
        request.size = size;
        const auto firsts = splits(request);
        // Each part within the size, and one point more would not be.
        std::vector<std::size_t> bounds = {0};
        // Turns the first frames back into point indices. A frame that is no split point adds
        // nothing to bounds, and the count checked after the loop then comes out short.
        for (std::int32_t frame : firsts)
            for (std::size_t p = 0; p < sizes.points().size(); ++p)
                if (sizes.points()[p] == frame) bounds.push_back(p);
        bounds.push_back(sizes.points().size() - 1);
        ASSERT_EQ(bounds.size(), firsts.size() + 2);
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
            EXPECT_LE(sizes.part_bytes(bounds[i], bounds[i + 1]), size) << "part " << i << " of size " << size;
            // The last part is left out, as there is no point after its end to reach for. For the
            // others bounds[i + 1] lies before the last point, so adding one stays in range.
            if (i + 2 < bounds.size()) {
                EXPECT_GT(sizes.part_bytes(bounds[i], bounds[i + 1] + 1), size) << "part " << i << " of size " << size;
            }
        }
        // A size that holds the whole, even exactly, must give one part.
        if (size >= whole) { EXPECT_TRUE(firsts.empty()); }
    }
}

TEST_F(SplitPlanner, SizeSplitsThatCannotBeKeptFail) {
    struct Row {
        std::uint64_t size;
        std::int32_t max_parts;
        const char* error;
    };
    const std::uint64_t whole = sizes.part_bytes(0, sizes.points().size() - 1);
    // In the first row some stretch between neighbouring split points is already larger than 2000
    // bytes. In the second, two parts of half the whole have no byte to spare beyond the whole's
    // own. A limit on the parts is an error here, whereas for times it only drops splits with a
    // note.
    for (const Row& row : {Row{2000, 0, "takes more than 2000 bytes"},
                           Row{whole / 2, 2, "2 parts of at most"}}) {
        mux::graph::SplitRequest request;
        request.kind = Kind::size;
        request.size = row.size;
        request.max_parts = row.max_parts;
        std::vector<mux::graph::PartRange> parts;
        std::vector<mux::graph::PlanNote> notes;
        std::string error;
        EXPECT_FALSE(mux::graph::plan_parts(request, video, {44100}, &sizes, parts, notes, error));
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
}

TEST_F(SplitPlanner, EqualPartsSplitNearTheShares) {
    struct Row {
        std::int32_t parts;
        std::size_t splits;
    };
    // Ten parts use up all nine possible splits, and asking for 50 gives the same nine without an
    // error.
    for (const Row& row : {Row{1, 0}, Row{2, 1}, Row{3, 2}, Row{4, 3}, Row{10, 9}, Row{50, 9}}) {
        mux::graph::SplitRequest request;
        request.kind = Kind::parts;
        request.parts = row.parts;
        const auto firsts = splits(request);
        EXPECT_EQ(firsts.size(), row.splits) << row.parts << " parts";
        // One part has no split to measure. With 10 or 50 parts every key frame is taken, whether
        // or not it lies near a share's end, so nearness is checked for two to four parts only.
        if (row.parts < 2 || row.parts > 4) continue;
        const auto last = sizes.points().size() - 1;
        // Split i should lie near share × (i + 1) bytes: for four parts, at a quarter, half and
        // three quarters of the total.
        const double share = static_cast<double>(sizes.bytes_before(last)) / row.parts;
        for (std::size_t i = 0; i < firsts.size(); ++i)
            for (std::size_t p = 0; p <= last; ++p)
                if (sizes.points()[p] == firsts[i]) {
                    // The split point nearest the share's end: no point
                    // beside it is nearer. The 3 s without a key frame put
                    // one of them a second away.
                    const auto off = [&](std::size_t q) {
                        return std::abs(static_cast<double>(sizes.bytes_before(q)) - share * (i + 1));
                    };
                    // Point 0 and the last point are the video's start and end, where no split can
                    // be, so neither is compared as a nearer choice.
                    if (p > 1) { EXPECT_LE(off(p), off(p - 1)) << row.parts << " parts, split " << i; }
                    if (p + 1 < last) { EXPECT_LE(off(p), off(p + 1)) << row.parts << " parts, split " << i; }
                    EXPECT_LE(off(p), share * 0.5) << row.parts << " parts, split " << i;
                }
    }
}

// Each part to a file of its own, as a caller's outputs do it.
class FileParts final : public mux::graph::PartOutputs {
public:
    explicit FileParts(const testing_support::TempDir& dir) : dir_(dir) {}
    // Keeps one file at a time. A second open before the close would lose the first handle, so
    // parts have to be opened and closed in turn.
    std::FILE* open(std::size_t index, std::string&) override {
        file_ = std::fopen(dir_.file("part" + std::to_string(index) + ".ogm").c_str(), "wb");
        ++opened;
        return file_;
    }
    // Closes the file opened last, whatever the index. fclose also writes out what is still
    // buffered, so its result can tell of a failed write that no earlier call reported.
    bool close(std::size_t, std::string&) override { return std::fclose(file_) == 0; }
    int opened = 0;

private:
    // Only a reference, so the directory must outlive this object.
    const testing_support::TempDir& dir_;
    std::FILE* file_ = nullptr;
};

TEST_F(SplitPlanner, OnePassWritesPartsThatJoinToTheWhole) {
    mux::graph::SplitRequest request;
    request.kind = Kind::frames;
    // All four are key frames, so they are kept as they are and give the parts 0-10, 10-30, 30-90,
    // 90-110 and 110-120.
    request.frames = {10, 30, 90, 110};
    std::vector<mux::graph::PartRange> parts;
    std::vector<mux::graph::PlanNote> notes;
    std::string error;
    ASSERT_TRUE(mux::graph::plan_parts(request, video, {44100}, &sizes, parts, notes, error));
    FileParts outputs(dir);
    std::vector<mux::graph::PartReport> reports;
    ASSERT_TRUE(mux::graph::write_parts(installed_ogg_table(), video, ogg.c_str(), parts, outputs, reports))
        << reports.back().error;
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(outputs.opened, 5);
    const std::vector<std::int64_t> frames = {10, 20, 60, 20, 10};
    std::int64_t samples = 0;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].frames, frames[i]) << "part " << i;
        // Each part's audio is its video's time, to the sample.
        EXPECT_EQ(reports[i].samples[0], frames[i] * 4410) << "part " << i;
        samples += reports[i].samples[0];
        // The same part written alone, reading the inputs from their start.
        std::FILE* alone = std::fopen(dir.file("alone.ogm").c_str(), "wb");
        mux::graph::PartReport report;
        ASSERT_TRUE(mux::graph::write_part(installed_ogg_table(), video, ogg.c_str(), parts[i], alone, report));
        // Closed before the comparison, so that the buffered bytes are in the file when it is read
        // back. The next round opens the same name with "wb", which empties it.
        std::fclose(alone);
        EXPECT_TRUE(testing_support::read_file(dir.file("alone.ogm")) ==
                    testing_support::read_file(dir.file("part" + std::to_string(i) + ".ogm")))
            << "part " << i;
    }
    // No sample is lost or doubled at the borders: 120 frames × 4410 samples make 529200.
    EXPECT_EQ(samples, 12 * 44100);
}

}  // namespace
