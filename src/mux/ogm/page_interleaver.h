// Orders the pages of several logical streams by time on their way to the
// file, so that a player reading the file front to back meets each
// stream's data about when it plays it.
#ifndef CONVKIT_MUX_OGM_PAGE_INTERLEAVER_H
#define CONVKIT_MUX_OGM_PAGE_INTERLEAVER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <vector>

#include "mux/ogm/ogg_pager.h"

namespace mux::graph {

class PageInterleaver {
public:
    // `streams` logical streams, all open, pages written to `out`. At most
    // about `byte_limit` bytes wait in the queues: past it the earliest page
    // goes out even while a stream may still bring an earlier one, so that
    // a stream fed far ahead of the others cannot grow them without end.
    PageInterleaver(std::FILE* out, std::size_t streams, std::size_t byte_limit);

    // Hands over `page` of `stream`, due at `time` seconds; the stream's
    // next page will be due at `next_time` (neither may decrease). The page
    // goes out at once when no stream can still bring an earlier one, else
    // it waits: its header copied, its body left in the pager's buffers,
    // which it holds.
    void push(std::size_t stream, const PageView& page, double time, double next_time);
    // The next page of `stream` will be due at `next_time`, before any has come.
    void expect(std::size_t stream, double next_time) {
        streams_[stream].next_time = next_time;
        changed_ = true;
    }
    // No more pages will come for `stream`.
    void close(std::size_t stream);
    // Writes every waiting page whose turn has come. False once a write failed.
    bool drain();
    // Writes everything waiting, in time order.
    bool flush();

    bool failed() const { return failed_; }
    std::uint64_t bytes_written() const { return written_; }

private:
    struct Page {
        double time = 0;
        std::vector<std::uint8_t> header;
        std::vector<PageSlice> body;
        std::vector<PageBuffer> owners;  // keep `body` as it was
        std::size_t bytes = 0;
    };
    struct Queue {
        std::deque<Page> pages;
        bool open = true;
        double next_time = 0;  // when the stream's next page will be due
    };
    // Whether a page of `stream` due at `time` may go out before everything
    // still to come: no other stream has, or can bring, an earlier page.
    bool due_now(std::size_t stream, double time) const;
    // The stream whose waiting page is due first; `streams_.size()` if none.
    std::size_t earliest() const;
    void write(const std::uint8_t* bytes, std::size_t count);
    void write_earliest(std::size_t stream);

    std::FILE* out_;
    std::vector<Queue> streams_;
    // Pages written, for the next pages that wait (no new allocation for
    // each); never more than the queues held at once.
    std::vector<Page> spare_;
    std::size_t byte_limit_;
    std::size_t queued_bytes_ = 0;
    std::uint64_t written_ = 0;
    bool failed_ = false;
    // A page or a stream's time has come or changed since the last drain:
    // without, a drain would stop where the last one did.
    bool changed_ = false;
};

}  // namespace mux::graph

#endif
