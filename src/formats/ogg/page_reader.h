// Ogg pages read one after another from a file by their headers (the muxed
// file's facts, the info readers, a file's first streams), without libogg.
#ifndef CONVKIT_FORMATS_OGG_PAGE_READER_H
#define CONVKIT_FORMATS_OGG_PAGE_READER_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "formats/ogg/page_fields.h"

namespace formats::ogg {

// Room for a page header with the most lacing values.
constexpr std::size_t kMaxPageHeader = kPageHeaderBytes + 255;
// The most bytes one page may hold: its header and 255 segments of 255.
constexpr std::size_t kMaxPageBytes = kMaxPageHeader + 255 * 255;

// The pages of a file one after another from its start. Where pages are
// small the file is read in large sequential blocks and each page looked at
// inside its block, so a walk costs one read per block; where they are large
// (a high rate's pages of 64 kB) each header is read where it lies and the
// bodies are passed over by seeking, unless the caller asks for one.
// A long walk of small pages has the blocks ahead read by a few threads
// while it looks at the headers of those read (reading a block costs more
// than looking at its pages, and one core copies from the page cache at
// less than half the speed of four): each page is looked at where its
// block was read, and only one that spans two blocks is copied.
class PageWalker {
public:
    // Reads `file` from its start, unbuffered (it stays so); nothing else may
    // read it during the walk, and its position is unknown afterwards.
    explicit PageWalker(std::FILE* file);
    ~PageWalker();
    PageWalker(const PageWalker&) = delete;
    PageWalker& operator=(const PageWalker&) = delete;

    // The next page; false at the end or at bytes that are no whole page header.
    bool next();

    // The page's header with its lacing values: it points into the walker's
    // block and holds until the next call to next().
    const unsigned char* header() const { return view_ + page_; }
    std::int64_t offset() const { return at_; }
    std::int64_t body_offset() const { return at_ + static_cast<std::int64_t>(header_length(header())); }
    std::size_t body_size() const { return body_; }
    // The page's body, read if it was not; it holds until the next call to
    // next().
    const unsigned char* body();
    // The bytes of the body that the file holds: all of them but on a page
    // that the file's end cuts short.
    std::size_t body_held();
    // Where the last page that next() gave ends: the bytes of whole pages.
    std::int64_t end() const { return end_; }

private:
    // Makes `count` bytes from the page's start stand in the block, reading
    // on; false when the file ends (or fails) first.
    bool hold(std::size_t count);
    // Whether the pages seen are so large that bodies are passed over by seeking.
    bool seeking_bodies() const;
    // Starts the threads reading ahead from `offset`, when the file is long
    // enough beyond it for them to pay and they can be had.
    void start_reading_ahead(std::int64_t offset);
    // Makes the page at end_ stand where the threads read it.
    bool view_block_ahead();

    struct Ahead;

    std::FILE* file_;
    std::int64_t length_;  // at the walk's start; -1 when it cannot be told
    std::unique_ptr<unsigned char[]> block_;
    const unsigned char* view_;  // the bytes looked at: the block, or a block read ahead
    std::size_t capacity_;
    std::size_t read_size_;  // grows up to the block's room: a short walk reads little
    std::int64_t block_at_ = 0;  // the file's offset of the block's first byte
    std::size_t page_ = 0;   // where the page begins in the block
    std::size_t filled_ = 0; // bytes of the file in the block
    bool exhausted_ = false;
    std::size_t body_ = 0;
    std::int64_t pages_ = 0;
    std::int64_t at_ = 0;
    std::int64_t end_ = 0;
    std::unique_ptr<Ahead> ahead_;
};

// Whether the file `path` begins with an Ogg page's capture pattern; false
// when it cannot be opened or read.
bool begins_as_ogg(const std::string& path);

}  // namespace formats::ogg

#endif
