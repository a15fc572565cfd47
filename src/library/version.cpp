#include "convkit/convkit.h"
#include "library/version_text.h"

namespace {
// One constant, so that every call hands out the same pointer.
char version_text[] = CONVKIT_VERSION_TEXT;
}  // namespace

char* get_version(void) { return version_text; }
