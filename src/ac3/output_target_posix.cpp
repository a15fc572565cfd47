/*
 * Compares the output name with the open source by device and inode, taking the name through stat,
 * which follows symbolic links.
 */
#include <sys/stat.h>

#include <cerrno>

#include "ac3/output_target.h"

namespace ac3 {

OutputTarget classify_output(std::FILE* source, const char* output) {
    struct stat out;
    if (stat(output, &out) != 0) return errno == ENOENT ? OutputTarget::absent : OutputTarget::other;
    struct stat in;
    if (fstat(fileno(source), &in) != 0) return OutputTarget::other;
    // Inode numbers are unique only within one device.
    return in.st_dev == out.st_dev && in.st_ino == out.st_ino ? OutputTarget::source_itself : OutputTarget::other;
}

}  // namespace ac3
