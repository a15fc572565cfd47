// The platform's part of SafeOutput: where a name leads, which names fit,
// and creating files (replace_file.h puts them in place).
#ifndef CONVKIT_PLATFORM_OUTPUT_PLACE_H
#define CONVKIT_PLATFORM_OUTPUT_PLACE_H

#include <cstdio>
#include <string>

namespace platform {

struct OutputPlace {
    // Written directly: no regular file (a device, a pipe), a file this
    // user may not write (so that opening it fails as "wb" would), or a
    // name that cannot be looked at.
    bool direct = true;
    // The file written, links followed (also one that leads where nothing
    // is yet); the name itself when it is no link.
    std::string path;
    // Why nothing may be written under the name, 0 when it may: EACCES for
    // a link that the kernel's rule for shared folders forbids to follow
    // (in a sticky folder that all may write, owned neither by this user
    // nor by the folder's owner), so that no one can plant a link there
    // that leads this user's output into a file of theirs; ELOOP for links
    // without end.
    int refusal = 0;
};

OutputPlace output_place(const char* name);

// Whether a file of the name `path` can be made as far as the length of
// names goes: its own name within what the folder's file system holds, and
// the whole within the platform's limit (MAX_PATH wide characters on
// Windows, for the whole path as the ANSI calls make it absolute).
bool name_fits(const std::string& path);

// Creates `path`, which must not exist yet, for binary writing, with the
// access rights of `like` when that file exists (never more while it is
// written, and without set-user-ID and set-group-ID). Null when it cannot
// be created; `exists` then says whether something had that name already.
std::FILE* create_new_file(const std::string& path, const std::string& like, bool& exists);

// Gives the file `path` a second name `keep` in its folder, which must not
// exist yet, so that the name `path` can be replaced and the old file put
// back: a hard link, or, where the file system has none, a renaming (the
// name `path` is then absent until it is replaced or the file put back;
// `renamed` says so). False when neither can be done.
bool keep_aside(const std::string& path, const std::string& keep, bool& renamed);

unsigned long process_id();

}  // namespace platform

#endif
