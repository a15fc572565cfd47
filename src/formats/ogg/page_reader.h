// Ogg pages read one at a time from a file by the tool's page walks (the
// muxed file's facts, convkit info), without libogg.
#ifndef CONVKIT_TOOL_OGG_PAGE_READER_H
#define CONVKIT_TOOL_OGG_PAGE_READER_H

#include <cstdint>
#include <cstdio>

#include "formats/ogg/page_fields.h"

namespace cli {

// Room for a page header with the most lacing values.
constexpr std::size_t kMaxPageHeader = formats::ogg::page_header_bytes + 255;

// Reads the page header at `at` with its lacing values into `header` and
// gives the size of the page's body, the file then standing at the body;
// -1 when no whole page header is there (the end, or bytes that are no page).
std::int64_t read_page_header(std::FILE* file, std::int64_t at, unsigned char (&header)[kMaxPageHeader]);

}  // namespace cli

#endif
