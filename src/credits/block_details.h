// What the tool's own estimate knows of each block besides its value: the
// frame numbers read into it, how many, their mean figure, and (x264, x265)
// the kinds of their macroblocks. The block values of the table are rounded,
// and a block that lost its closing line to damage holds two blocks' frames
// at twice the value; these hold the frames as read, so that an answer comes
// from frame numbers and means, never from block indices.
#ifndef CONVKIT_CREDITS_BLOCK_DETAILS_H
#define CONVKIT_CREDITS_BLOCK_DETAILS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "credits/frame_line.h"

namespace credits {

struct BlockDetail {
    std::int64_t first_frame = -1;  // the lowest frame number read into the block
    std::int64_t last_frame = -1;   // the highest
    std::int64_t frames = 0;        // frame lines read into it
    double sum = 0;                 // of their figures
    // Sums of the block kinds and the texture (bits × quantiser step), over
    // frames whose line has them; `kinds_frames` counts those frames.
    std::int64_t kinds_frames = 0;
    double coded_blocks = 0, skipped_blocks = 0, texture = 0;

    double mean() const { return frames > 0 ? sum / static_cast<double>(frames) : 0; }
};

class BlockDetails {
public:
    // One frame into the open block; coded < 0 when its line tells no kinds.
    void add(std::int64_t frame, double figure, double coded, double skipped, double texture);
    // Frame lines into the open block, each as add() with the line's
    // statistic as its figure and no kinds.
    void add_lines(const FrameLine* lines, std::size_t count);
    // The open block is closed: it becomes the last of blocks().
    void close();
    // Closes a last block left open by the log's end, if it holds frames.
    void finish();

    const std::vector<BlockDetail>& blocks() const { return blocks_; }

private:
    std::vector<BlockDetail> blocks_;
    BlockDetail open_;
};

}  // namespace credits

#endif
