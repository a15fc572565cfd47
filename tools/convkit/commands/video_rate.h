// The true frame rate of an AVI file's video, its stream header's rate/scale
// (24000/1001), beside the whole number of frames per second the library
// counts with, and the times of frames at that true rate.
#ifndef CONVKIT_TOOL_VIDEO_RATE_H
#define CONVKIT_TOOL_VIDEO_RATE_H

#include <cstdint>
#include <optional>
#include <string>

namespace cli {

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

}  // namespace cli

#endif
