#include "credits/credits_drop.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "credits/any_log.h"
#include "credits/block_sums.h"
#include "support/credits_fixtures.h"
#include "support/files.h"
#include "support/temp_dir.h"

using credits::DropReason;

namespace {

// What a block's frames show, as x264's log counts it: a block of 80
// macroblocks a frame, `coded` of them coded with `texture` each.
struct Look {
    double figure;
    double coded = -1;  // -1: the log tells no kinds
    double texture = 0;
};

// Blocks of 25 frames numbered as an encoder's log numbers them (from 0; the
// first block closes at frame 25), each frame with its block's look.
// `missing` frames have no line.
credits::BlockDetails blocks_of(const std::vector<std::pair<int, Look>>& runs, std::vector<int> missing = {}) {
    credits::BlockTable table;
    table.reserve(10000);
    credits::BlockDetails details;
    credits::BlockSums sums(table, &details);
    int frame = 0;
    for (const auto& [count, look] : runs)
        for (int block = 0; block < count; ++block)
            for (int i = 0; i < (frame == 0 ? 26 : 25); ++i, ++frame) {
                if (std::find(missing.begin(), missing.end(), frame) != missing.end()) continue;
                const double coded = look.coded;
                sums.add(frame, look.figure, coded, coded < 0 ? -1 : 80 - coded,
                         coded < 0 ? -1 : coded * look.texture);
            }
    sums.finish();
    return details;
}

const Look kBusy{100000, 70, 1200};
const Look kText{2000, 12, 160};   // names rolling on black
const Look kDark{2000, 26, 60};    // a calm dark scene, as cheap
const Look kBlack{50, 0, 0};       // the empty ground after the names

}  // namespace

// Every case is a film of 120 busy blocks and then its ending; the drop is
// the first frame of the credits' first block, 120 * 25 + 1, and credits are
// found where the log can tell them.
TEST(CreditsDrop, EndingsOfEveryKind) {
    const int credits_frame = 120 * 25 + 1;
    const struct {
        const char* name;
        std::vector<std::pair<int, Look>> runs;
        bool found;
        DropReason reason;
        int drop;  // -1 where no drop is expected
    } cases[] = {
        // 20 s of credits lie inside the last 59 blocks that the rule never looks at.
        {"TV credits", {{120, kBusy}, {20, kText}}, true, DropReason::credits_texture, credits_frame},
        {"credits, then the empty ground", {{120, kBusy}, {30, kText}, {40, kBlack}}, true,
         DropReason::credits_texture, credits_frame},
        {"a calm dark ending", {{120, kBusy}, {60, kDark}}, false, DropReason::calm_scene, credits_frame},
        // cheap for its detail, but it codes most of its macroblocks: a scene
        {"a detailed, well predicted scene", {{120, kBusy}, {40, Look{20000, 60, 300}}}, false,
         DropReason::calm_scene, credits_frame},
        {"a calm dark scene, then credits", {{120, kBusy}, {20, kDark}, {40, kText}}, true,
         DropReason::credits_texture, 140 * 25 + 1},
        {"a log without kinds", {{120, Look{100000}}, {60, Look{2000}}}, true, DropReason::cannot_tell,
         credits_frame},
        {"too short", {{120, kBusy}, {5, kText}}, false, DropReason::too_short, credits_frame},
        {"busy to the end", {{180, kBusy}}, false, DropReason::no_drop, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const credits::CreditsDrop drop = credits::measure_drop(blocks_of(c.runs));
        EXPECT_EQ(drop.clear, c.found);
        EXPECT_STREQ(credits::drop_reason_name(drop.reason), credits::drop_reason_name(c.reason));
        EXPECT_EQ(drop.first_frame, c.drop);
    }
}

// A montage of one-second shots alternates dear blocks with cheap ones: no
// three blocks in a row are busy, and still it is no part of the credits.
TEST(CreditsDrop, MontageBeforeCreditsIsBusy) {
    std::vector<std::pair<int, Look>> runs = {{100, kBusy}};
    for (int shot = 0; shot < 10; ++shot) runs.insert(runs.end(), {{1, Look{300000, 75, 1500}}, {2, Look{40000, 60, 600}}});
    runs.push_back({40, kText});
    const credits::CreditsDrop drop = credits::measure_drop(blocks_of(runs));
    EXPECT_TRUE(drop.clear);
    EXPECT_EQ(drop.first_frame, 130 * 25 + 1);
}

// Lines lost before the credits (here the closing line of a block, which
// merges two blocks into one) move the answer nothing: it is the frame read.
TEST(CreditsDrop, LostLinesMoveNothing) {
    const credits::CreditsDrop drop =
        credits::measure_drop(blocks_of({{120, kBusy}, {40, kText}}, {500, 1000, 1001, 1002, 2000}));
    EXPECT_TRUE(drop.clear);
    EXPECT_EQ(drop.block, 117);  // three closing lines lost: three blocks fewer
    EXPECT_EQ(drop.first_frame, 120 * 25 + 1);
}

// The same through a statistics log that lost a block's closing line: the
// exported rule's answer moves a block early with it, as the rule counts
// blocks; the tool's own drop stays on the first credits frame.
TEST(CreditsDrop, StatisticsLogWithALostLine) {
    testing_support::TempDir dir;
    const std::string path = dir.file("stats.log");
    std::string log = testing_support::credits_header();
    for (int frame = 1; frame <= 200 * 25; ++frame)
        if (frame != 50 * 25) log += testing_support::credits_frame_line(frame, frame <= 130 * 25 ? 1000 : 20);
    testing_support::write_file(path, testing_support::Bytes(log.begin(), log.end()));
    credits::BlockTable table;
    credits::BlockDetails details;
    const auto found = credits::detect_end_credits_in_any_log(path.c_str(), 11, table, &details);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->detection.credits_start, (129 + 32 - 1) * 25);
    const credits::CreditsDrop drop = credits::measure_drop(details);
    EXPECT_EQ(drop.reason, DropReason::cannot_tell);
    EXPECT_EQ(drop.first_frame, 130 * 25 + 1);
}
