// convkit(1) in roff, written from the same texts that --help prints.
#ifndef CONVKIT_TOOL_DOCS_MANUAL_PAGE_H
#define CONVKIT_TOOL_DOCS_MANUAL_PAGE_H

#include <cstdio>

namespace docs {

// date: the page's date, YYYY-MM-DD.
void write_manual_page(std::FILE* out, const char* version, const char* date);

}  // namespace docs

#endif
