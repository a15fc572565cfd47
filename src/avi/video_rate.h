// The true frame rate of an AVI file's video, its stream header's rate/scale
// (24000/1001), beside the whole number of frames per second the library
// counts with, and the times of frames at that true rate.
#ifndef CONVKIT_AVI_VIDEO_RATE_H
#define CONVKIT_AVI_VIDEO_RATE_H

#include <cstdint>
#include <optional>
#include <string>

#include "avi/video_check.h"

namespace avi {

struct VideoRate {
    std::uint32_t rate = 0;   // dwRate of the first video stream
    std::uint32_t scale = 0;  // dwScale

    double frames_per_second() const { return static_cast<double>(rate) / scale; }
    // Where `frame` begins, in whole milliseconds rounded up: a time that lies
    // within the frame, so that `mux --split-at` given it lands on that frame
    // (every frame lasts longer than a millisecond below 1000 fps).
    std::int64_t frame_start_ms(std::int64_t frame) const;
    double frame_start_seconds(std::int64_t frame) const { return static_cast<double>(frame_start_ms(frame)) / 1000; }
    // The running time of `frames` frames.
    double seconds(std::int64_t frames) const { return static_cast<double>(frames) * scale / rate; }
};

// The first video stream's rate and scale; nothing when the file is no AVI,
// has no video, or either figure is 0.
std::optional<VideoRate> read_video_rate(const std::string& path);

// What `convkit avi-info` reports: the true rate's figures beside
// get_avi_info's whole-number ones. A file cut short (its header counts more
// frames than it holds) is counted with the frames it holds, and `warning`
// says so.
struct TrueRateInfo {
    std::optional<double> frame_rate;  // rate/scale; nothing without a true rate
    double frame_rate_whole = 0;       // get_avi_info's whole number
    long frame_count = 0;
    std::optional<double> duration_seconds;  // frame_count at the true rate
    long duration_whole_seconds = 0;         // at the whole-number rate
    std::optional<std::string> warning;
};

// For a file that `check` found to hold video; `name` is the file's name
// as the caller gave it (the warning quotes it), `path` the one to read.
TrueRateInfo true_rate_info(const VideoCheck& check, const std::string& name, const std::string& path);

// "'NAME' is incomplete: its header counts N video frames, only M are there".
std::string incomplete_message(const std::string& name, const VideoCheck& check);

}  // namespace avi

#endif
