// The answers of `convkit keyframe` and `convkit size-to-frame` beside the
// library's: the frame get_nearest_keyframe or filesize2frame finds, its time
// at the stream's true rate, and on request the answer at that true rate.
// The tool and the C interface report the same figures from here.
#ifndef CONVKIT_AVI_TRUE_RATE_ANSWERS_H
#define CONVKIT_AVI_TRUE_RATE_ANSWERS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "avi/video_check.h"


namespace avi {

struct KeyFrameAnswer {
    // Set when there is no answer: the file's words for why.
    std::optional<std::string> failure;
    std::int64_t target_frame = 0;  // the seconds at the whole-number rate, where the library searches
    std::optional<double> frame_rate;  // the true rate; nothing without one
    double frame_rate_whole = 0;
    std::int64_t key_frame = -1;
    std::optional<double> key_frame_seconds;  // where it begins, at the true rate
    // Asked for with `true_rate` and the stream has a true rate:
    std::optional<std::int64_t> true_rate_target_frame;
    std::optional<std::int64_t> true_rate_key_frame;
    std::optional<double> true_rate_key_frame_seconds;
    // The true rate was asked for and the stream gives none.
    std::optional<std::string> warning;
};

// For a file that avi::check_video found to hold video, at `seconds` (0 to INT_MAX,
// with seconds × the whole-number rate within 32 bits). `name` is the file's
// name as given (the messages quote it), `path` the one to read.
KeyFrameAnswer key_frame_answer(const std::string& name, const std::string& path,
                                std::int32_t seconds, bool true_rate);

// The key frame at or before `frame` of a file that avi::check_video found
// to hold video, where a split at that frame lands (mux --split-at-frame):
// target_frame is `frame`, key_frame that key frame (none before the first
// key frame: the first one), its time at the true rate; the answers at the
// true rate are absent, a frame number being the same at any rate.
KeyFrameAnswer key_frame_at_frame_answer(const VideoCheck& check, const std::string& name, const std::string& path,
                                         std::int64_t frame);

struct SizeAnswer {
    // Set when there is no answer: the file's words for why.
    std::optional<std::string> failure;
    std::optional<double> frame_rate;  // the true rate; nothing without one
    double frame_rate_whole = 0;
    long frame_count = 0;  // as the header counts them
    bool fits = false;     // the whole video fits: there is no frame to name
    std::optional<std::int64_t> frame;  // nothing when it fits or not even the first frame does
    std::optional<double> frame_seconds;
    // Asked for with `true_rate` and the stream has a true rate:
    std::optional<bool> true_rate_fits;
    std::optional<std::int64_t> true_rate_frame;
    std::optional<double> true_rate_frame_seconds;
    std::vector<std::string> warnings;
};

// filesize2frame's answer for a file that `check` found to hold video, with
// `size_text` the limit as the caller wrote it (the messages quote it), and
// with `true_rate` the same walk at the true rate with the audio at
// AUDIO_KBPS × 1000 bits a second.
SizeAnswer size_answer(const VideoCheck& check, const std::string& name, const std::string& path,
                       std::int64_t size, const std::string& size_text, std::int32_t audio_kbps, bool true_rate);

}  // namespace avi

#endif
