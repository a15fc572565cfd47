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

// Whether the file `path` begins with an Ogg page's capture pattern; false
// when it cannot be opened or read.
bool begins_as_ogg(const std::string& path);

}  // namespace formats::ogg

#endif
