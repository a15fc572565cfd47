// What the library writes to stderr during a call (the cutter's and the
// muxer's diagnostics), taken into the report instead of shown as it
// comes: the report shows it as the library's, or puts it in the JSON
// object, and a quiet run drops it.
#ifndef CONVKIT_TOOL_LIBRARY_MESSAGES_H
#define CONVKIT_TOOL_LIBRARY_MESSAGES_H

#include <cstdio>

#include "cli.h"

namespace cli {

// From construction to destruction, stderr (descriptor 2) leads to an
// unnamed temporary file; its text then goes to the report.
class LibraryMessages {
public:
    explicit LibraryMessages(Report& report);
    ~LibraryMessages();
    LibraryMessages(const LibraryMessages&) = delete;
    LibraryMessages& operator=(const LibraryMessages&) = delete;

private:
    Report& report_;
    std::FILE* capture_ = nullptr;  // null when stderr could not be redirected
};

// The tool's own stderr, also while the library's is taken: where the
// progress line and the notice of an interrupt go.
int tool_stderr();

}  // namespace cli

#endif
