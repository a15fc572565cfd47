// What an output name stands for, seen from the source that is already open:
// writing "wb" to the source's own file would truncate it before its first
// byte is read.
#ifndef CONVKIT_AC3_OUTPUT_TARGET_H
#define CONVKIT_AC3_OUTPUT_TARGET_H

#include <cstdio>

namespace ac3 {

enum class OutputTarget {
    absent,          // nothing by that name yet: opening it creates the file
    source_itself,   // the same file as `source`, under any name or link
    other,           // another existing file, or one that cannot be looked at
};

// Decided by the file system's identity of both (see platform/file_identity.h).
OutputTarget classify_output(std::FILE* source, const char* output);

}  // namespace ac3

#endif
