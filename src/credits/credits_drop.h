// The tool's own estimate of where the credits begin, beside the rule's
// answer: a first pass's figures drop when a film cuts to credits on a dark
// ground, and stay low to the end. Going back from the last block, the
// quiet ending runs back to the first place where the blocks are busy again
// against it, twice its level or more in two of four blocks in a row, so a
// lone bright card inside the credits does not end them, and a montage of
// short shots, whose cheap shots lie between dear ones, does not look quiet.
// Every block is looked at, the last ones too, so credits of any length are
// seen. Answers are frame numbers read from the log, and levels are means over
// the frames read, so lines lost to damage move nothing.
//
// Low figures alone cannot tell credits from a calm dark scene: x264, x265
// and Xvid make both cheap. Where the log tells the macroblocks' kinds
// (x264, x265), the credits are the part of the quiet ending whose coded
// blocks carry the letters' sharp edges on black: much texture in each 16x16
// block that is coded at all, whatever the film's size. A calm dark scene
// codes blocks of smooth shading, each far cheaper. Other logs give no such
// figures, and say so.
#ifndef CONVKIT_CREDITS_CREDITS_DROP_H
#define CONVKIT_CREDITS_CREDITS_DROP_H

#include <cstdint>

#include "credits/block_details.h"

namespace credits {

// A drop whose film is at least this many times as busy as its credits
// counts as credits. Films cut to dark credits measure 10 to several hundred
// with every encoder's log; flat logs and films whose credits roll over a
// moving scene measure 1 to 1.5.
constexpr double kClearDropContrast = 2.0;

// Credits are at least this many blocks (about 8 s) long.
constexpr std::int64_t kShortestCreditsBlocks = 8;

// The texture (bits × quantiser step) of a coded 16x16 block of credits.
// Generated films measure 87 to 240 on credits rolling, fading or carded on
// black with x264, 1500 and more with x265, and 55 to 75 on a calm dark
// scene with x264, below 60 with x265 (which skips nearly all of it).
constexpr double kCreditsTexturePerBlock = 85;

enum class DropReason {
    no_drop,            // nothing is quiet at the end: the figures stay busy
    too_short,          // the quiet ending is shorter than credits are
    not_clear,          // the film before it is less than twice as busy
    calm_scene,         // quiet, but its coded blocks carry smooth shading: no credits (x264, x265)
    credits_texture,    // quiet, and its coded blocks carry the letters' edges: credits (x264, x265)
    cannot_tell,        // quiet; the log tells no block kinds, so a calm dark scene would look the same
};

// "no_drop", "too_short", "not_clear", "calm_scene", "credits_texture", "cannot_tell".
const char* drop_reason_name(DropReason reason);

struct CreditsDrop {
    std::int32_t block = -1;        // the block of the details where the credits begin; -1 without a drop
    std::int64_t first_frame = -1;  // the first frame read into that block
    double film_mean = 0;           // mean figure per frame before it
    double credits_mean = 0;        // from it to the end
    double contrast = 0;            // film_mean / credits_mean (a credits mean below 1 counts as 1)
    bool clear = false;             // credits found: clear contrast and, where told, credits' texture
    DropReason reason = DropReason::no_drop;
};

CreditsDrop measure_drop(const BlockDetails& details);

}  // namespace credits

#endif
