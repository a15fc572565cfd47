// convkit --version: the library's version and the libraries that it
// loads at run time, as this machine resolves them (convkit_versions_read).
#ifndef CONVKIT_TOOL_LIBRARY_VERSIONS_H
#define CONVKIT_TOOL_LIBRARY_VERSIONS_H

namespace cli {

// Prints "convkit VERSION" and a "name: found" line per library, or one JSON
// object with "version" and a key per library. False when the library
// cannot answer (memory ran out), which it then prints on stderr.
bool print_version(bool json);

}  // namespace cli

#endif
