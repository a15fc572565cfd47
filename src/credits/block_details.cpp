#include "credits/block_details.h"

#include <algorithm>

namespace credits {

void BlockDetails::add(std::int64_t frame, double figure, double coded, double skipped, double texture) {
    open_.first_frame = open_.frames == 0 ? frame : std::min(open_.first_frame, frame);
    open_.last_frame = open_.frames == 0 ? frame : std::max(open_.last_frame, frame);
    ++open_.frames;
    open_.sum += figure;
    if (coded < 0 || skipped < 0 || texture < 0) return;
    ++open_.kinds_frames;
    open_.coded_blocks += coded;
    open_.skipped_blocks += skipped;
    open_.texture += texture;
}

void BlockDetails::close() {
    blocks_.push_back(open_);
    open_ = BlockDetail();
}

void BlockDetails::finish() {
    if (open_.frames > 0) close();
}

}  // namespace credits
