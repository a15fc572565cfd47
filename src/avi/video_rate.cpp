/*
 * Reads the rate and scale of an AVI file's first video stream and turns frame numbers into times
 * with them. true_rate_info sets these beside the whole-number figures derived from the caller's
 * VideoCheck, and opens the file again by path for the rate. Without a usable rate the optional
 * fields stay empty and the whole-number ones are still filled.
 */
#include "avi/video_rate.h"

#include <cmath>

#include "avi/avi_info.h"

#include "formats/riff/avi_headers.h"
#include "formats/riff/riff_file.h"

namespace avi {

std::int64_t VideoRate::frame_start_ms(std::int64_t frame) const {
    // frame * scale * 1000 passes 64 bits for 32-bit scales, and the 32-bit
    // Windows build has no 128-bit type: frame * scale (a 32-bit frame
    // position times a 32-bit scale fits 64 bits) is divided first, and the
    // remainder's thousandths rounded up.
    if (frame < 0 || frame > 0xFFFFFFFFll)
        return static_cast<std::int64_t>(std::ceil(static_cast<long double>(frame) * scale * 1000 / rate));
    const std::uint64_t shown = static_cast<std::uint64_t>(frame) * scale;
    const std::uint64_t whole = shown / rate, rest = shown % rate;
    // At 24000/1001, frame 100 gives shown 100100, whole 4 and rest 4100: 4000 + 171 = 4171 ms,
    // for an exact 4170.83. As rest is below rate, rest * 1000 fits 64 bits.
    return static_cast<std::int64_t>(whole * 1000 + (rest * 1000 + rate - 1) / rate);
}

std::optional<VideoRate> read_video_rate(const std::string& path) {
    formats::riff::RiffFile file(path.c_str());
    formats::riff::AviHeaders headers;
    if (!file.is_open() || !formats::riff::read_avi_headers(file, headers)) return std::nullopt;
    const int video = headers.first_video_stream();
    if (video < 0) return std::nullopt;
    const auto& header = headers.streams[static_cast<std::size_t>(video)].header;
    // VideoRate divides by both figures, so neither may be zero in a returned value.
    if (header.dwRate == 0 || header.dwScale == 0) return std::nullopt;
    return VideoRate{header.dwRate, header.dwScale};
}

std::string incomplete_message(const std::string& name, const VideoCheck& check) {
    return "'" + name + "' is incomplete: its header counts " + std::to_string(check.facts.frame_count) +
           " video frames, only " + std::to_string(check.frames_present) + " are there";
}

TrueRateInfo true_rate_info(const VideoCheck& check, const std::string& name, const std::string& path) {
    AviFileFacts facts = check.facts;
    TrueRateInfo info;
    if (check.frames_present < facts.frame_count) {
        info.warning = incomplete_message(name, check);
        // Changed in the local copy before the figures are derived from it; the caller's check
        // keeps the header's count.
        facts.frame_count = check.frames_present;
    }
    const AviInfoFigures figures = avi_info_figures(facts);
    const std::optional<VideoRate> rate = read_video_rate(path);
    if (rate) info.frame_rate = rate->frames_per_second();
    info.frame_rate_whole = figures.frame_rate;
    info.frame_count = figures.frame_count;
    if (rate) info.duration_seconds = rate->seconds(figures.frame_count);
    info.duration_whole_seconds = figures.duration;
    return info;
}

}  // namespace avi
