// The exported AVI functions on synthetic files, through the default
// service: convkit's own reader here, the platform's AVIFile in the Wine
// harness, which checks the same cases.
#include <gtest/gtest.h>

#include "convkit/convkit.h"
#include "support/avi_export_cases.h"
#include "support/temp_dir.h"

using testing_support::AviExportCase;
using testing_support::CName;
using testing_support::TempDir;

TEST(AviExports, SyntheticFilesGiveTheirFacts) {
    TempDir dir;
    for (const AviExportCase& c : testing_support::avi_export_cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".avi");
        testing_support::write_avi(path, c.file);

        double frame_rate = -1;
        long frame_count = -1, duration = -1;
        EXPECT_EQ(get_avi_info(CName(path), &frame_rate, &frame_count, &duration), 0);
        EXPECT_EQ(frame_rate, c.frame_rate);
        EXPECT_EQ(frame_count, c.frame_count);
        EXPECT_EQ(duration, c.duration);

        for (const auto& answer : c.key_frames) {
            long key_frame = -99;
            EXPECT_EQ(get_nearest_keyframe(CName(path), answer.seconds, &key_frame, &frame_rate), 0);
            EXPECT_EQ(key_frame, answer.key_frame) << "seconds " << answer.seconds;
        }

        const auto& video = c.file.streams[0];
        const std::int32_t last = static_cast<std::int32_t>(video.frames.size()) - 1;
        for (const auto& [limit, k] : testing_support::limits_ending_at(video, {0, 5, last / 2, last - 1})) {
            long frame = -99;
            EXPECT_EQ(filesize2frame(CName(path), limit, 0, &frame), 0);
            EXPECT_EQ(frame, testing_support::key_frame_at_or_before(video, k)) << "limit " << limit;
        }
        const long everything = testing_support::limits_ending_at(video, {last}).front().first;
        long frame = -99;
        EXPECT_EQ(filesize2frame(CName(path), everything, 0, &frame), 0);
        EXPECT_EQ(frame, -99) << "all fits in " << everything;
    }
}
