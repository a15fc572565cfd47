/*
 * Merges the pages of several streams into one file by time. Each stream has its own queue that
 * push fills; drain writes the earliest front page while no open stream could still bring an
 * earlier one, and flush empties the queues at the end.
 */
#include "mux/graph/page_interleaver.h"

namespace mux::graph {

PageInterleaver::PageInterleaver(std::FILE* out, std::size_t streams, std::size_t byte_limit)
    : out_(out), streams_(streams), byte_limit_(byte_limit) {}

// The bytes are copied because an ogg_page only points into libogg's buffers, which later calls
// reuse.
void PageInterleaver::push(std::size_t stream, const ogg_page& page, double time) {
    Page copy{time, {}};
    copy.bytes.reserve(static_cast<std::size_t>(page.header_len + page.body_len));
    copy.bytes.insert(copy.bytes.end(), page.header, page.header + page.header_len);
    copy.bytes.insert(copy.bytes.end(), page.body, page.body + page.body_len);
    queued_bytes_ += copy.bytes.size();
    streams_[stream].pages.push_back(std::move(copy));
}

void PageInterleaver::close(std::size_t stream) { streams_[stream].open = false; }

std::size_t PageInterleaver::earliest() const {
    std::size_t best = streams_.size();
    for (std::size_t s = 0; s < streams_.size(); ++s) {
        // Comparing the front pages is enough, since times within a stream do not decrease.
        if (streams_[s].pages.empty()) continue;
        // On a tie the lower stream goes first: video before audio.
        if (best == streams_.size() || streams_[s].pages.front().time < streams_[best].pages.front().time) best = s;
    }
    return best;
}

bool PageInterleaver::write_earliest(std::size_t stream) {
    Page& page = streams_[stream].pages.front();
    // After a failure nothing more is written, but pages still leave the queues, so the loops in
    // drain and flush come to an end.
    if (!failed_ && std::fwrite(page.bytes.data(), 1, page.bytes.size(), out_) != page.bytes.size()) failed_ = true;
    written_ += page.bytes.size();
    queued_bytes_ -= page.bytes.size();
    streams_[stream].pages.pop_front();
    return !failed_;
}

bool PageInterleaver::drain() {
    for (;;) {
        bool waiting = false;
        for (const Queue& queue : streams_)
            if (queue.open && queue.pages.empty()) waiting = true;
        // With video queued at 1.0 s and an open audio queue empty, nothing goes out yet: an audio
        // page at 0.5 s may still come and must go first.
        if (waiting && queued_bytes_ <= byte_limit_) return !failed_;
        const std::size_t stream = earliest();
        if (stream == streams_.size()) return !failed_;
        write_earliest(stream);
    }
}

bool PageInterleaver::flush() {
    for (std::size_t stream = earliest(); stream != streams_.size(); stream = earliest()) write_earliest(stream);
    return !failed_;
}

}  // namespace mux::graph
