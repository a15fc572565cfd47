// Checks on the files a subcommand is given.
#ifndef CONVKIT_TOOL_FILES_H
#define CONVKIT_TOOL_FILES_H

#include <string>

namespace cli {

// Throws OperationFailed unless `name` is a file that opens for binary
// reading. Several exports answer an unopenable file as they answer an empty
// one, and on POSIX a folder opens too and reads as nothing; the tool tells
// the user which it was.
void require_readable(const std::string& name);

}  // namespace cli

#endif
