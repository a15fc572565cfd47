// Whether two names lead to the same file, decided by the file system's
// identity of the file (device and inode, or volume and file index), not by
// the text of the names.
#ifndef CONVKIT_OGG_FILE_IDENTITY_H
#define CONVKIT_OGG_FILE_IDENTITY_H

namespace ogg {

// True when `a` and `b` name the same existing file, or, when neither
// exists yet, the same name in the same folder (so that two outputs that
// are still to be created are caught too). False when it cannot be told.
bool same_file(const char* a, const char* b);

}  // namespace ogg

#endif
