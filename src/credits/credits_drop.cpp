#include "credits/credits_drop.h"

#include <algorithm>
#include <vector>

namespace credits {
namespace {

constexpr double kBusyAgainst = 2.0;  // a block this many times the ending's level is busy
constexpr std::int64_t kWindow = 4;   // two busy blocks within this many end the ending
constexpr double kLevelFloor = 1.0;   // figures below 1 count as 1: a black screen costs nothing
// A block is busy only at 0.3 of the film's level or more (the block mean
// that a quarter of the blocks exceed): names on black cost many times the
// empty ground after them, and a key frame many times the black around it,
// and both are still little beside the film.
constexpr double kBusyShareOfFilm = 0.3;

using Blocks = std::vector<BlockDetail>;

// Going back from block `last` to `first`, with `is_apart(i, level)` saying
// whether block i stands apart from the ending seen so far (of mean `level`
// over the blocks that did not), the first block of the ending: the block
// after the latest of two blocks apart within kWindow. `first` when none
// such are met.
template <typename Apart>
std::int64_t start_of_ending(const Blocks& blocks, std::int64_t first, std::int64_t last, Apart&& is_apart) {
    double sum = 0;
    std::int64_t frames = 0;
    std::int64_t latest_apart = -1;  // the last block apart met, going back
    for (std::int64_t i = last; i >= first; --i) {
        const BlockDetail& block = blocks[static_cast<std::size_t>(i)];
        if (block.frames == 0) continue;
        const double level = frames > 0 ? sum / static_cast<double>(frames) : block.mean();
        if (frames > 0 && is_apart(i, level)) {
            if (latest_apart >= 0 && latest_apart - i < kWindow) return latest_apart + 1;
            latest_apart = i;
            continue;
        }
        sum += block.sum;
        frames += block.frames;
    }
    return first;
}

double mean_over(const Blocks& blocks, std::int64_t from, std::int64_t to) {
    double sum = 0;
    std::int64_t frames = 0;
    for (std::int64_t i = from; i < to; ++i) {
        sum += blocks[static_cast<std::size_t>(i)].sum;
        frames += blocks[static_cast<std::size_t>(i)].frames;
    }
    return frames > 0 ? sum / static_cast<double>(frames) : 0;
}

double median(std::vector<double> values) {
    if (values.empty()) return -1;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// What a block's macroblocks show: a still picture (next to nothing coded,
// or coded blocks without texture: black between two cards, the ground after
// the last name, a dark picture that x265 skips whole), text (few coded
// blocks of sharp edges), or a scene (smooth shading, coded blocks of little
// texture each, or most blocks coded).
enum class Look { still, text, smooth };

constexpr double kStillCodedShare = 0.02;    // of the block's macroblocks
// Credits on black skip most of their macroblocks; a detailed picture that
// codes more than half of them is a scene, however cheap.
constexpr double kMostCodedShareOfText = 0.5;
constexpr double kStillTexturePerBlock = 10;  // a coded block's texture: motion and no residual
// More still blocks than this in a row, before text, end the credits: no
// card stands that long, and a dark scene that x265 skips does.
constexpr std::int64_t kLongestStill = 6;
constexpr std::int64_t kFewestTextBlocks = 4;

std::vector<Look> looks_of(const Blocks& blocks, std::int64_t from, std::int64_t to) {
    std::vector<double> texture(static_cast<std::size_t>(to - from), -1);
    for (std::int64_t i = from; i < to; ++i) {
        const BlockDetail& block = blocks[static_cast<std::size_t>(i)];
        const double all = block.coded_blocks + block.skipped_blocks;
        if (block.coded_blocks <= 0 || block.coded_blocks < kStillCodedShare * all) continue;
        const double per_block = block.texture / block.coded_blocks;
        if (per_block >= kStillTexturePerBlock) texture[static_cast<std::size_t>(i - from)] = per_block;
    }
    // A block is judged with its neighbours, the median of the three:
    // credits that fade in and out code cheap blocks between dear ones.
    std::vector<Look> looks(texture.size(), Look::still);
    for (std::size_t i = 0; i < texture.size(); ++i) {
        if (texture[i] < 0) continue;
        const BlockDetail& block = blocks[static_cast<std::size_t>(from) + i];
        if (block.coded_blocks > kMostCodedShareOfText * (block.coded_blocks + block.skipped_blocks)) {
            looks[i] = Look::smooth;
            continue;
        }
        std::vector<double> near;
        for (std::size_t j = i > 0 ? i - 1 : 0; j <= std::min(texture.size() - 1, i + 1); ++j)
            if (texture[j] >= 0) near.push_back(texture[j]);
        looks[i] = median(near) >= kCreditsTexturePerBlock ? Look::text : Look::smooth;
    }
    return looks;
}

bool tells_kinds(const Blocks& blocks) {
    for (const BlockDetail& block : blocks)
        if (block.frames > 0 && block.kinds_frames < block.frames) return false;
    return !blocks.empty();
}

}  // namespace

const char* drop_reason_name(DropReason reason) {
    switch (reason) {
        case DropReason::too_short:
            return "too_short";
        case DropReason::not_clear:
            return "not_clear";
        case DropReason::calm_scene:
            return "calm_scene";
        case DropReason::credits_texture:
            return "credits_texture";
        case DropReason::cannot_tell:
            return "cannot_tell";
        case DropReason::no_drop:
            break;
    }
    return "no_drop";
}

CreditsDrop measure_drop(const BlockDetails& details) {
    CreditsDrop drop;
    const Blocks& blocks = details.blocks();
    const std::int64_t count = static_cast<std::int64_t>(blocks.size());
    if (count < 2) return drop;
    std::vector<double> means;
    for (const BlockDetail& block : blocks)
        if (block.frames > 0) means.push_back(block.mean());
    const auto upper_quarter = means.begin() + static_cast<std::ptrdiff_t>(means.size() * 3 / 4);
    std::nth_element(means.begin(), upper_quarter, means.end());
    const double film_level = means.empty() ? 0 : *upper_quarter;
    const auto busy = [&](std::int64_t i, double level) {
        const double mean = blocks[static_cast<std::size_t>(i)].mean();
        return mean > kBusyAgainst * std::max(level, kLevelFloor) && mean >= kBusyShareOfFilm * film_level;
    };
    std::int64_t start = start_of_ending(blocks, 0, count - 1, busy);
    if (start <= 0) return drop;  // the whole log is alike: no ending stands apart
    if (count - start < kShortestCreditsBlocks) {
        drop.reason = DropReason::too_short;
    } else {
        const double film = mean_over(blocks, 0, start), ending = mean_over(blocks, start, count);
        if (film / std::max(ending, kLevelFloor) < kClearDropContrast) {
            drop.reason = DropReason::not_clear;
        } else if (!tells_kinds(blocks)) {
            drop.reason = DropReason::cannot_tell;
        } else {
            // Back from the end through the quiet ending: the credits are its
            // text, with still blocks and a lone smooth one among it.
            const std::vector<Look> looks = looks_of(blocks, start, count);
            std::int64_t credits = -1, text = 0, shown = 0, still_run = 0, latest_smooth = -1;
            for (std::int64_t i = count - 1; i >= start; --i) {
                const Look look = looks[static_cast<std::size_t>(i - start)];
                if (look == Look::still) {
                    if (credits >= 0 && ++still_run > kLongestStill) break;
                    continue;
                }
                still_run = 0;
                if (look == Look::smooth) {
                    if (latest_smooth >= 0 && latest_smooth - i < kWindow) break;
                    latest_smooth = i;
                } else {
                    credits = i;
                    ++text;
                }
                ++shown;
            }
            if (credits < 0 || text < kFewestTextBlocks || 2 * text < shown ||
                count - credits < kShortestCreditsBlocks) {
                drop.reason = DropReason::calm_scene;
            } else {
                drop.reason = DropReason::credits_texture;
                start = credits;
            }
        }
    }
    drop.block = static_cast<std::int32_t>(start);
    drop.first_frame = blocks[static_cast<std::size_t>(start)].first_frame;
    drop.film_mean = mean_over(blocks, 0, start);
    drop.credits_mean = mean_over(blocks, start, count);
    drop.contrast = drop.film_mean / std::max(drop.credits_mean, kLevelFloor);
    drop.clear = drop.reason == DropReason::credits_texture || drop.reason == DropReason::cannot_tell;
    return drop;
}

}  // namespace credits
