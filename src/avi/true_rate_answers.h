// The answers of `convkit keyframe` beside the library's: the key frame
// get_nearest_keyframe finds, its time at the stream's true rate, and on
// request the key frame nearest to the frame shown at the time at that true
// rate. The tool and the C interface report the same figures from here.
#ifndef CONVKIT_AVI_TRUE_RATE_ANSWERS_H
#define CONVKIT_AVI_TRUE_RATE_ANSWERS_H

#include <cstdint>
#include <optional>
#include <string>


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

}  // namespace avi

#endif
