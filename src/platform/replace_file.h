// Renaming that replaces: a file already under the new name gives way, as
// with POSIX rename(), also on Windows, whose rename() refuses then.
#ifndef CONVKIT_PLATFORM_REPLACE_FILE_H
#define CONVKIT_PLATFORM_REPLACE_FILE_H

namespace platform {

// Renames `from` to `to` within one file system, replacing a file `to`
// names. False when it could not; both names are then as they were.
bool replace_file(const char* from, const char* to);

}  // namespace platform

#endif
