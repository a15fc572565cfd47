// The bash completion of convkit, written from the tool's command table.
#ifndef CONVKIT_TOOL_DOCS_BASH_COMPLETION_H
#define CONVKIT_TOOL_DOCS_BASH_COMPLETION_H

#include <cstdio>

namespace docs {

void write_bash_completion(std::FILE* out);

}  // namespace docs

#endif
