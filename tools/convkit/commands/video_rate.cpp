/*
 * Reads the rate fraction of an AVI file's first video stream and turns frame numbers into start
 * times with integer arithmetic.
 */
#include "video_rate.h"

#include "formats/riff/avi_headers.h"
#include "formats/riff/riff_file.h"

namespace cli {

std::int64_t VideoRate::frame_start_ms(std::int64_t frame) const {
    // frame * scale * 1000 passes 64 bits for 32-bit scales.
    const __int128 numerator = static_cast<__int128>(frame) * scale * 1000;
    // Adding rate - 1 rounds up: at 24000/1001, frame 1 begins at 41.7 ms and gives 42, while
    // frame 24 gives exactly 1001.
    return static_cast<std::int64_t>((numerator + rate - 1) / rate);
}

std::optional<VideoRate> read_video_rate(const std::string& path) {
    formats::riff::RiffFile file(path.c_str());
    formats::riff::AviHeaders headers;
    if (!file.is_open() || !formats::riff::read_avi_headers(file, headers)) return std::nullopt;
    const int video = headers.first_video_stream();
    if (video < 0) return std::nullopt;
    const auto& header = headers.streams[static_cast<std::size_t>(video)].header;
    // frame_start_ms divides by rate, so a zero must stop here.
    if (header.dwRate == 0 || header.dwScale == 0) return std::nullopt;
    return VideoRate{header.dwRate, header.dwScale};
}

}  // namespace cli
