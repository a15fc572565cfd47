// convkit(1) in roff, written from the same texts that --help prints.
#ifndef CONVKIT_TOOL_DOCS_MANUAL_PAGE_H
#define CONVKIT_TOOL_DOCS_MANUAL_PAGE_H

#include <cstdio>

namespace docs {

void write_manual_page(std::FILE* out, const char* version);

}  // namespace docs

#endif
