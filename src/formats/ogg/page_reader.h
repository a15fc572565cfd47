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
class PageWalker {
public:
    // Reads `file` from its start, unbuffered (it stays so); nothing else may
    // read it during the walk.
    explicit PageWalker(std::FILE* file);

    // The next page; false at the end or at bytes that are no whole page header.
    bool next();

    // The page's header with its lacing values: it points into the walker's
    // block and holds until the next call to next().
    const unsigned char* header() const { return block_.get() + page_; }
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

    std::FILE* file_;
    std::unique_ptr<unsigned char[]> block_;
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
};

// Whether the file `path` begins with an Ogg page's capture pattern; false
// when it cannot be opened or read.
bool begins_as_ogg(const std::string& path);

}  // namespace formats::ogg

#endif
