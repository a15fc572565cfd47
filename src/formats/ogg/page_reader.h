// Ogg pages read one at a time from a file by their headers (the muxed
// file's facts, the info readers, a file's first streams), without libogg.
#ifndef CONVKIT_FORMATS_OGG_PAGE_READER_H
#define CONVKIT_FORMATS_OGG_PAGE_READER_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "formats/ogg/page_fields.h"

namespace formats::ogg {

// Room for a page header with the most lacing values.
constexpr std::size_t kMaxPageHeader = kPageHeaderBytes + 255;

// Reads the page header at `at` with its lacing values into `header` and
// gives the size of the page's body, the file then standing at the body;
// -1 when no whole page header is there (the end, or bytes that are no page).
std::int64_t read_page_header(std::FILE* file, std::int64_t at, unsigned char (&header)[kMaxPageHeader]);

// The pages of a file one after another from its start, read by their
// headers. After next() the file stands at the page's body, which the caller
// may read from or leave: the next call seeks past it.
class PageWalker {
public:
    explicit PageWalker(std::FILE* file) : file_(file) {}

    // The next page; false at the end or at bytes that are no whole page header.
    bool next();

    const unsigned char* header() const { return header_; }
    std::int64_t offset() const { return at_; }
    std::int64_t body_offset() const { return at_ + static_cast<std::int64_t>(header_length(header_)); }
    std::size_t body_size() const { return static_cast<std::size_t>(body_); }
    // Where the last page that next() gave ends: the bytes of whole pages.
    std::int64_t end() const { return end_; }

private:
    std::FILE* file_;
    unsigned char header_[kMaxPageHeader] = {};
    std::int64_t at_ = 0;
    std::int64_t body_ = 0;
    std::int64_t end_ = 0;
};

// Whether the file `path` begins with an Ogg page's capture pattern; false
// when it cannot be opened or read.
bool begins_as_ogg(const std::string& path);

}  // namespace formats::ogg

#endif
