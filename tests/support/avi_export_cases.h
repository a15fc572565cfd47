// Synthetic AVI files and the answers the exported AVI functions must give
// on them, shared by the POSIX tests (convkit's own reader) and the Wine
// harness (the platform's AVIFile), so that both builds are held to the
// same figures.
#ifndef CONVKIT_TESTS_SUPPORT_AVI_EXPORT_CASES_H
#define CONVKIT_TESTS_SUPPORT_AVI_EXPORT_CASES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/avi_fixtures.h"
#include "support/files.h"

namespace testing_support {

struct NearestKeyFrame {
    int seconds;
    long key_frame;
    // The backward search starts past the last frame. Wine's AVIFile finds
    // nothing there; convkit's reader finds the last key frame.
    bool searches_past_the_end;
};

struct AviExportCase {
    const char* name;
    AviPlan file;
    double frame_rate;
    long frame_count;
    long duration;
    std::vector<NearestKeyFrame> key_frames;
    // Whether the platform's AVIFile keeps idx1's key-frame flags: Wine's
    // does not when avih says AVIF_TRUSTCKTYPE (and then knows frame 0 only).
    bool platform_knows_key_frames;
    // Whether it reads the file's index at all: the classic AVIFile reads
    // idx1 only, and Wine's stops on an assertion in a file that has none.
    bool platform_reads_index;
};

// Limits (with no audio) at which the walk stops just after frame k, for
// each k given: the smallest limit whose 99.5 % holds frames 0..k, so that
// frame k + 1 is the first that does not fit. Paired with the frame the
// walk ends on before backing off to a key frame.
inline std::vector<std::pair<long, std::int32_t>> limits_ending_at(const AviStreamPlan& video,
                                                                   const std::vector<std::int32_t>& ks) {
    std::vector<std::pair<long, std::int32_t>> limits;
    for (std::int32_t k : ks) {
        std::int64_t through_k = 0;
        for (std::int32_t i = 0; i <= k; ++i) through_k += video.frames[static_cast<std::size_t>(i)].size;
        long limit = static_cast<long>(static_cast<double>(through_k) / 0.995);
        while (limit * 0.995 < static_cast<double>(through_k)) ++limit;
        while (limit > 0 && (limit - 1) * 0.995 >= static_cast<double>(through_k)) --limit;
        limits.emplace_back(limit, k);
    }
    return limits;
}

// The key frame at or before `position` in the stream's frames; -1 if none.
inline long key_frame_at_or_before(const AviStreamPlan& video, std::int32_t position) {
    for (std::int32_t i = position; i >= 0; --i)
        if (video.frames[static_cast<std::size_t>(i)].key) return i;
    return -1;
}

inline AviStreamPlan video_stream(std::uint32_t rate, std::uint32_t scale, std::vector<AviFrame> frames) {
    AviStreamPlan video;
    video.rate = rate;
    video.scale = scale;
    video.frames = std::move(frames);
    return video;
}

inline AviStreamPlan mp3_stream(double seconds) {
    return mp3_audio(static_cast<std::size_t>(seconds * 44100 / 1152));
}

inline std::vector<AviExportCase> avi_export_cases() {
    std::vector<AviExportCase> cases;
    constexpr std::uint32_t without_trustcktype = 0x110;  // HASINDEX | ISINTERLEAVED

    {  // Every frame a key frame, sizes all different: the budget shows each one.
        std::vector<AviFrame> frames(60);
        for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = {std::uint32_t(100 + i * 37 % 500), true, {}};
        AviPlan file;
        file.streams = {video_stream(25, 1, frames), mp3_stream(2.4)};
        file.avih_flags = without_trustcktype;
        // Target 25: 24 and 26 tie, the later wins; target 75 is past the end.
        cases.push_back({"pal_every_frame_key", file, 25.0, 60, 2,
                         {{1, 26, false}, {2, 51, false}, {3, 59, true}},
                         true, true});
    }
    {  // 29.97 fps counts as 29; a key frame every 12 frames.
        AviPlan file;
        file.streams = {video_stream(30000, 1001, frames_with_gop(300, 12, 700)), mp3_stream(10)};
        for (std::size_t i = 0; i < 300; i += 12) file.streams[0].frames[i].size = 2500;
        file.avih_flags = without_trustcktype;
        // Targets 29 (24 is 5 back), 145 (144 is 1 back), 290 (after 288).
        cases.push_back({"ntsc_gop12", file, 29.0, 300, 10,
                         {{1, 24, false}, {5, 144, false}, {10, 288, false}},
                         true, true});
    }
    {  // ffmpeg's flags (AVIF_TRUSTCKTYPE), idx1 offsets from the file's start.
        AviPlan file;
        file.streams = {video_stream(25, 1, frames_with_gop(250, 10, 300))};
        file.index = AviIndex::idx1_absolute;
        // Target 100 is a key frame: 90 and 110 tie.
        cases.push_back({"pal_gop10_absolute_idx1", file, 25.0, 250, 10,
                         {{1, 30, false}, {4, 110, false}, {9, 230, false}},
                         false, true});
    }
    {  // OpenDML ix## indexes only, 23.976 fps counts as 23.
        AviPlan file;
        file.streams = {video_stream(24000, 1001, frames_with_gop(200, 25, 900)), mp3_stream(8.4)};
        file.index = AviIndex::opendml;
        cases.push_back({"film_opendml", file, 23.0, 200, 8,
                         {{3, 75, false}, {7, 150, false}},
                         false, false});
    }
    return cases;
}

// Whose AVI file service answers: convkit's reader gives every answer of
// a case; the platform's AVIFile is held to its key frames only where the
// case says it knows them.
enum class AviService { convkit_reader, platform };

// Writes the case's file to `path` and checks the three exported functions
// (the library's own, or the DLL's bound ones) against its answers.
template <typename GetAviInfo, typename GetNearestKeyframe, typename Filesize2Frame>
void expect_avi_export_case(const AviExportCase& c, const std::string& path, AviService service,
                            GetAviInfo get_avi_info, GetNearestKeyframe get_nearest_keyframe,
                            Filesize2Frame filesize2frame) {
    SCOPED_TRACE(c.name);
    write_avi(path, c.file);
    const bool platform = service == AviService::platform;

    double frame_rate = -1;
    long frame_count = -1, duration = -1;
    EXPECT_EQ(get_avi_info(CName(path), &frame_rate, &frame_count, &duration), 0);
    EXPECT_EQ(frame_rate, c.frame_rate);
    EXPECT_EQ(frame_count, c.frame_count);
    EXPECT_EQ(duration, c.duration);

    for (const auto& answer : c.key_frames) {
        long key_frame = -99;
        EXPECT_EQ(get_nearest_keyframe(CName(path), answer.seconds, &key_frame, &frame_rate), 0);
        if (!platform || (c.platform_knows_key_frames && !answer.searches_past_the_end)) {
            EXPECT_EQ(key_frame, answer.key_frame) << "seconds " << answer.seconds;
        } else {
            EXPECT_NE(key_frame, -99) << "seconds " << answer.seconds;
        }
    }

    const auto& video = c.file.streams[0];
    const std::int32_t last = static_cast<std::int32_t>(video.frames.size()) - 1;
    for (const auto& [limit, k] : limits_ending_at(video, {0, 5, last / 2, last - 1})) {
        long frame = -99;
        EXPECT_EQ(filesize2frame(CName(path), limit, 0, &frame), 0);
        if (!platform || c.platform_knows_key_frames) {
            EXPECT_EQ(frame, key_frame_at_or_before(video, k)) << "limit " << limit;
        } else {
            EXPECT_NE(frame, -99) << "limit " << limit;
        }
    }
    const long everything = limits_ending_at(video, {last}).front().first;
    long frame = -99;
    EXPECT_EQ(filesize2frame(CName(path), everything, 0, &frame), 0);
    EXPECT_EQ(frame, -99) << "all fits in " << everything;
}

}  // namespace testing_support

#endif
