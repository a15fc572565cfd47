/*
 * Gathers frames into one open block, singly or in batches, and moves it to the finished list when
 * the caller closes it or the log ends.
 */
#include "credits/block_details.h"

#include <algorithm>

namespace credits {

void BlockDetails::add(std::int64_t frame, double figure, double coded, double skipped, double texture) {
    open_.first_frame = open_.frames == 0 ? frame : std::min(open_.first_frame, frame);
    open_.last_frame = open_.frames == 0 ? frame : std::max(open_.last_frame, frame);
    ++open_.frames;
    open_.sum += figure;
    // Such a frame still counts in frames and sum, so kinds_frames below frames tells that the
    // block's kinds are incomplete.
    if (coded < 0 || skipped < 0 || texture < 0) return;
    ++open_.kinds_frames;
    open_.coded_blocks += coded;
    open_.skipped_blocks += skipped;
    open_.texture += texture;
}

void BlockDetails::add_lines(const FrameLine* lines, std::size_t count) {
    if (count == 0) return;
    BlockDetail open = open_;
    std::size_t i = 0;
    if (open.frames == 0) {
        open.first_frame = open.last_frame = lines[0].frame;
        open.frames = 1;
        open.sum += static_cast<double>(lines[0].statistic);
        i = 1;
    }
    for (; i < count; ++i) {
        open.first_frame = std::min<std::int64_t>(open.first_frame, lines[i].frame);
        open.last_frame = std::max<std::int64_t>(open.last_frame, lines[i].frame);
        open.sum += static_cast<double>(lines[i].statistic);
    }
    // open_ still holds the count from before this call: three lines into an empty block give 1 +
    // (3 - 1).
    open.frames += static_cast<std::int64_t>(count - (open_.frames == 0 ? 1 : 0));
    open_ = open;
}

void BlockDetails::close() {
    blocks_.push_back(open_);
    open_ = BlockDetail();
}

void BlockDetails::finish() {
    // After a log that ends right on a close, open_ is empty and no block is added.
    if (open_.frames > 0) close();
}

}  // namespace credits
