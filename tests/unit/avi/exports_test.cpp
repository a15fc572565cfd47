// The exported AVI functions on synthetic files, through the default
// service: convkit's own reader here, the platform's AVIFile in the Wine
// harness, which checks the same cases.
#include <gtest/gtest.h>

#include "convkit/convkit.h"
#include "support/avi_export_cases.h"
#include "support/temp_dir.h"

using testing_support::AviExportCase;
using testing_support::AviService;
using testing_support::TempDir;

TEST(AviExports, SyntheticFilesGiveTheirFacts) {
    TempDir dir;
    for (const AviExportCase& c : testing_support::avi_export_cases()) {
        testing_support::expect_avi_export_case(c, dir.file(std::string(c.name) + ".avi"), AviService::convkit_reader,
                                                get_avi_info, get_nearest_keyframe, filesize2frame);
    }
}
