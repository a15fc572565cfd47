#ifndef CONVKIT_LIBRARY_FILE_SIZE_H
#define CONVKIT_LIBRARY_FILE_SIZE_H

#include <cstdint>

namespace library {

// The size that getfilesize reports: the file's length when it fits a
// 32-bit signed number, else -1 (also when the end cannot be told).
std::int32_t size_as_int32(std::int64_t length);

}  // namespace library

#endif
