/*
 * Relies on rename(), which replaces an existing `to` in one step.
 */
#include <cstdio>

#include "platform/replace_file.h"

namespace platform {

bool replace_file(const char* from, const char* to) { return std::rename(from, to) == 0; }

}  // namespace platform
