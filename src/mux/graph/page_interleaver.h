// Orders the pages of several logical streams by time on their way to the
// file, so that a player reading the file front to back meets each
// stream's data about when it plays it.
#ifndef CONVKIT_MUX_GRAPH_PAGE_INTERLEAVER_H
#define CONVKIT_MUX_GRAPH_PAGE_INTERLEAVER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <vector>

#include <ogg/ogg.h>

namespace mux::graph {

class PageInterleaver {
public:
    // `streams` logical streams, all open, pages written to `out`. At most
    // about `byte_limit` bytes wait in the queues: past it the earliest page
    // goes out even while a stream has nothing queued, so that a stream fed
    // far ahead of the others cannot grow them without end.
    PageInterleaver(std::FILE* out, std::size_t streams, std::size_t byte_limit);

    // Queues a copy of `page` of `stream`, due at `time` seconds. Times of
    // one stream must not decrease.
    void push(std::size_t stream, const ogg_page& page, double time);
    // No more pages will come for `stream`.
    void close(std::size_t stream);
    // Writes every page whose turn has come: the earliest, while each
    // stream that is still open has one queued. False once a write failed.
    bool drain();
    // Writes everything queued, in time order.
    bool flush();

    bool failed() const { return failed_; }
    std::uint64_t bytes_written() const { return written_; }

private:
    struct Page {
        double time;
        std::vector<std::uint8_t> bytes;
    };
    struct Queue {
        std::deque<Page> pages;
        bool open = true;
    };
    // The stream whose queued page is due first; `streams_.size()` if none.
    std::size_t earliest() const;
    bool write_earliest(std::size_t stream);

    std::FILE* out_;
    std::vector<Queue> streams_;
    std::size_t byte_limit_;
    std::size_t queued_bytes_ = 0;
    std::uint64_t written_ = 0;
    bool failed_ = false;
};

}  // namespace mux::graph

#endif
