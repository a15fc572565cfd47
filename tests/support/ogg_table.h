// The installed libogg and libvorbis bound into a table of the tests' own,
// so that cutter tests need not touch the process-wide table the exports use.
#ifndef CONVKIT_TESTS_SUPPORT_OGG_TABLE_H
#define CONVKIT_TESTS_SUPPORT_OGG_TABLE_H

#include "ogg/ogg_function_table.h"

namespace testing_support {

// Bound once per process; aborts when the libraries are not installed.
const ogg::OggFunctionTable& installed_ogg_table();

}  // namespace testing_support

#endif
