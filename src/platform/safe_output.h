// An output file that shows up under its name only once it is complete.
//
// A regular file, new or existing, is written under a temporary name in the
// same folder (the name, then ".<process id>.part"; where that is too long
// for the file system, a short hidden name: "." and 16 hex digits of the
// name, then the same ending) and renamed over the name by commit();
// abandon() removes the temporary file. So a writer that fails leaves an
// existing file as it was and creates none, and a run killed midway leaves
// only a ".part" file. The temporary file has the replaced file's access
// rights from its creation on, without set-user-ID and set-group-ID. What is
// no regular file (a device such as /dev/null or /dev/full, a named pipe,
// /dev/stdout, /proc/self/fd/N) is written directly, as "wb" does, and left
// alone by abandon(). A name that is a link is written through to the file
// it leads to, which is then replaced, or created when there is none yet;
// a link that the kernel's rule for shared folders forbids to follow is
// refused (see output_place.h). Where no file can be created in the folder,
// nothing is written, even when the existing file could be: a failure would
// destroy it. Only a device or descriptor name (/dev/fd/N) writes in place.
#ifndef CONVKIT_PLATFORM_SAFE_OUTPUT_H
#define CONVKIT_PLATFORM_SAFE_OUTPUT_H

#include <cstdio>
#include <memory>
#include <string>

namespace platform {

struct OutputPlace;

class SafeOutput {
public:
    SafeOutput() = default;
    ~SafeOutput() { abandon(); }
    SafeOutput(const SafeOutput&) = delete;
    SafeOutput& operator=(const SafeOutput&) = delete;

    // Opens `name` for binary writing; false when it cannot be, errno
    // saying why (EACCES also for a link refused). Nothing by that name is
    // touched until commit().
    bool open(const char* name);

    // Creates the temporary file for `name`, empty and closed, for another
    // writer to fill by its name (temporary_name()) before commit() puts it
    // in place. Unlike open(), never writes `name` directly: false, touching
    // nothing, when `name` is neither a regular file this user may write nor
    // missing, or no file can be created beside it (a folder this user may
    // not write, a name too long for the file system even with a short
    // temporary name); errno says which, EINVAL for a name that is no
    // regular file.
    bool reserve(const char* name);

    // The file written until commit(): the temporary one, or the name
    // itself when it is written directly; empty when nothing is open.
    const std::string& temporary_name() const { return temporary_.empty() ? target_ : temporary_; }

    // The stream to write; null until open() succeeded, and after
    // finish(), commit() or abandon().
    std::FILE* file() const { return file_; }

    // Closes the stream without putting the file in place yet, so that a
    // writer of several files can see all of them written before any takes
    // its name. False when a write to the stream failed or the closing
    // reports a write error; the temporary file is then removed. The
    // stream's buffer goes with it.
    bool finish();

    // Finishes the file if it is still open and puts it in place under its
    // name. False when finish() fails or the file cannot be put in place;
    // the temporary file is then removed.
    bool commit();

    // Closes the stream and removes the temporary file; a file written
    // directly stays. Does nothing once committed.
    void abandon();

    // Finishes every one of `outputs` and puts them all in place together,
    // in a CommitSection: all take their names, or none does and every name
    // keeps what it held (the files being replaced are first given a second
    // name, ".<process id>.old" or a short one as for the temporary, to be
    // put back when a later one cannot be placed, and removed once all are
    // placed). False when one cannot be finished or placed, errno saying
    // why and `failed` which; every temporary file is then removed.
    static bool commit_together(SafeOutput* const* outputs, std::size_t count, std::size_t& failed);

private:
    bool open_temporary(const OutputPlace& place);
    // Gives the stream a buffer of 64 KiB: writers hand it many small pieces
    // (an Ogg page's header, then its body).
    void buffer_stream();

    std::unique_ptr<char[]> buffer_;  // outlives the stream that uses it, freed when it closes
    std::FILE* file_ = nullptr;
    // Where commit() puts the file (links followed); empty unless opened and
    // neither failed, abandoned nor placed yet.
    std::string target_;
    std::string temporary_;  // empty when written directly, or once placed or removed
};

// The temporary name that an output of this process for `name` is first
// written under, so that a watcher of the same process can follow it grow.
std::string pending_output_name(const char* name);

}  // namespace platform

#endif
