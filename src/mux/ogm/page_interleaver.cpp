/*
 * Decides the order in which pages of several streams reach one file. A pushed page is written
 * straight away if no other stream holds or has announced one that must precede it; otherwise it
 * joins its stream's queue. Each push, announced time or close can free waiting pages, but they
 * leave only through drain or, at the end, flush. Within a stream, pages must come in time order,
 * as only the front of a queue is compared.
 */
#include "mux/ogm/page_interleaver.h"

namespace mux::graph {

PageInterleaver::PageInterleaver(std::FILE* out, std::size_t streams, std::size_t byte_limit)
    : out_(out), streams_(streams), byte_limit_(byte_limit) {}

bool PageInterleaver::due_now(std::size_t stream, double time) const {
    for (std::size_t s = 0; s < streams_.size(); ++s) {
        if (s == stream) continue;
        const Queue& queue = streams_[s];
        // On a tie the lower stream goes first: video before audio.
        if (!queue.pages.empty()) {
            const double other = queue.pages.front().time;
            // A tie between streams 0 and 1 at 2.0 s holds back stream 1 only, so the two can
            // never block each other.
            if (other < time || (other == time && s < stream)) return false;
        } else if (queue.open && queue.next_time < time) {
            return false;
        }
    }
    return true;
}

void PageInterleaver::write(const std::uint8_t* bytes, std::size_t count) {
    if (!failed_ && count > 0 && std::fwrite(bytes, 1, count, out_) != count) failed_ = true;
    written_ += count;
}

void PageInterleaver::push(std::size_t stream, const PageView& page, double time, double next_time) {
    Queue& queue = streams_[stream];
    queue.next_time = next_time;
    changed_ = true;
    // Most pages can go out at once, and are not copied.
    if (queue.pages.empty() && due_now(stream, time)) {
        write(page.header, page.header_bytes);
        for (std::size_t i = 0; i < page.slice_count; ++i) write(page.slices[i].data, page.slices[i].bytes);
        return;
    }
    Page waiting;
    if (!spare_.empty()) {
        // A reused page keeps the capacity of its vectors; body and owners were emptied before it
        // was put aside.
        waiting = std::move(spare_.back());
        spare_.pop_back();
    }
    waiting.time = time;
    waiting.header.assign(page.header, page.header + page.header_bytes);
    for (std::size_t i = 0; i < page.slice_count; ++i) {
        waiting.body.push_back({page.slices[i].data, page.slices[i].bytes, nullptr});
        waiting.owners.push_back(*page.slices[i].owner);
    }
    waiting.bytes = page.header_bytes + page.body_bytes;
    queued_bytes_ += waiting.bytes;
    queue.pages.push_back(std::move(waiting));
}

void PageInterleaver::close(std::size_t stream) {
    streams_[stream].open = false;
    changed_ = true;
}

std::size_t PageInterleaver::earliest() const {
    std::size_t best = streams_.size();
    for (std::size_t s = 0; s < streams_.size(); ++s) {
        if (streams_[s].pages.empty()) continue;
        // The strict comparison leaves a tie with the lower stream, which agrees with due_now.
        if (best == streams_.size() || streams_[s].pages.front().time < streams_[best].pages.front().time) best = s;
    }
    return best;
}

void PageInterleaver::write_earliest(std::size_t stream) {
    Page& page = streams_[stream].pages.front();
    write(page.header.data(), page.header.size());
    for (const PageSlice& slice : page.body) write(slice.data, slice.bytes);
    queued_bytes_ -= page.bytes;
    // The pager's buffers go back to it once no page holds them.
    page.body.clear();
    page.owners.clear();
    spare_.push_back(std::move(page));
    streams_[stream].pages.pop_front();
}

bool PageInterleaver::drain() {
    // Nothing waits: the common case, as most pages go out when pushed.
    if (queued_bytes_ == 0 || !changed_) return !failed_;
    changed_ = false;
    for (std::size_t stream = earliest(); stream != streams_.size(); stream = earliest()) {
        // Past the limit, the earliest page goes out even if not due: with a limit of 100 and 130
        // bytes queued, writing a 40-byte page leaves 90 and the rule applies again.
        if (!due_now(stream, streams_[stream].pages.front().time) && queued_bytes_ <= byte_limit_) break;
        write_earliest(stream);
    }
    return !failed_;
}

bool PageInterleaver::flush() {
    for (std::size_t stream = earliest(); stream != streams_.size(); stream = earliest()) write_earliest(stream);
    return !failed_;
}

}  // namespace mux::graph
