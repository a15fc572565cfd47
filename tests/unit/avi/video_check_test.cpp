// The AVI file service's own answer to whether a file has video, and how
// many of its frames are there.
#include "avi/video_check.h"

#include <gtest/gtest.h>

#include "fake_file_service.h"

using avi::VideoStatus;
using avi_testing::FakeAvi;
using avi_testing::FakeFileService;

TEST(VideoCheck, WhatTheServiceSays) {
    FakeAvi no_file = avi_testing::uniform_avi(25, 1, 10, 100, {0});
    no_file.file_opens = false;
    FakeAvi no_stream = avi_testing::uniform_avi(25, 1, 10, 100, {0});
    no_stream.stream_opens = false;
    FakeAvi longer = avi_testing::uniform_avi(25, 1, 12, 100, {0});
    longer.info.dwLength = 7;
    struct Case {
        const char* name;
        FakeAvi avi;
        VideoStatus status;
        std::uint32_t frame_count, frames_present;
    } cases[] = {
        {"no file", no_file, VideoStatus::not_avi, 0, 0},
        {"no video stream", no_stream, VideoStatus::no_video, 10, 0},
        {"whole", avi_testing::uniform_avi(25, 1, 10, 100, {0}), VideoStatus::video, 10, 10},
        {"no frames", avi_testing::uniform_avi(25, 1, 0, 100, {}), VideoStatus::video, 0, 0},
        {"more frames than promised", longer, VideoStatus::video, 7, 7},
    };
    // A file cut short: its headers promise 501 frames.
    for (int present : {0, 1, 250, 253, 500}) {
        FakeAvi cut = avi_testing::uniform_avi(25, 1, present, 100, {0});
        cut.info.dwLength = 501;
        cut.cut_short = true;
        SCOPED_TRACE(present);
        FakeFileService service(cut);
        const avi::VideoCheck check = avi::check_video(service, "cut.avi");
        EXPECT_EQ(check.status, VideoStatus::video);
        EXPECT_EQ(check.facts.frame_count, 501u);
        EXPECT_EQ(check.frames_present, static_cast<std::uint32_t>(present));
        EXPECT_TRUE(service.balanced());
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFileService service(c.avi);
        const avi::VideoCheck check = avi::check_video(service, "f.avi");
        EXPECT_EQ(check.status, c.status);
        EXPECT_EQ(check.facts.frame_count, c.frame_count);
        EXPECT_EQ(check.frames_present, c.frames_present);
        EXPECT_TRUE(service.balanced());
    }
}

// A whole file is answered from its headers: one open, and not one frame
// asked for; the frames are counted only in a file cut short.
TEST(VideoCheck, AsksForFramesOnlyInAFileCutShort) {
    FakeFileService whole(avi_testing::uniform_avi(30000, 1001, 900, 100, {0}));
    const avi::VideoCheck check = avi::check_video(whole, "f.avi");
    EXPECT_DOUBLE_EQ(check.facts.frame_rate, 29.0);
    EXPECT_EQ(whole.calls(), (std::vector<std::string>{"init", "open_file", "file_info", "get_stream", "cut_short",
                                                       "release_stream", "release_file", "exit"}));
    FakeAvi cut = avi_testing::uniform_avi(25, 1, 900, 100, {0});
    cut.cut_short = true;
    FakeFileService counted(cut);
    EXPECT_EQ(avi::check_video(counted, "f.avi").frames_present, 900u);
    EXPECT_FALSE(counted.sized_positions().empty());
}
