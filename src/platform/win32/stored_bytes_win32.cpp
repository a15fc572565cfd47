#include "platform/large_file.h"

namespace platform {

// Windows tells a sparse file's stored ranges only through
// FSCTL_QUERY_ALLOCATED_RANGES on a handle; the C runtime's streams are read
// through their holes instead, a block at a time.
std::int64_t next_stored_byte(std::FILE*, std::int64_t offset) { return offset; }

}  // namespace platform
