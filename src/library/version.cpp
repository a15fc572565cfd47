#include "convkit/convkit.h"

namespace {
// One constant, so that every call hands out the same pointer.
char version_text[] = "0.15";
}  // namespace

char* get_version(void) { return version_text; }
