#include "avi/size_budget.h"

#include <cmath>

#include "avi/avi_facts.h"
#include "avi/int32_math.h"

namespace avi {

int filesize_to_frame(AviFileService& service, const char* name, std::int64_t size_limit,
                      std::int32_t audio_kbps, long* frame) {
    if (size_limit < 0) return -1;
    // Whole kilobytes per second, times 1024 below: 100 kbit/s counts as
    // 12 KiB/s (12288 bytes), not 12800.
    const std::int32_t audio_kib_per_second = audio_kbps < 0 ? 0 : audio_kbps / 8;
    const AviFileFacts facts = read_avi_file_facts(service, name);

    const ServiceScope scope(service);
    OpenedStream opened_stream(service);
    const std::int32_t open_status = service.open_video_stream(name, opened_stream.receive());
    const bool opened = open_status == 0;
    AviStream* const stream = opened_stream.get();
    std::int32_t status = 0;
    const std::int32_t frame_count = static_cast<std::int32_t>(facts.frame_count);
    if (frame_count > 0 && !opened) {
        // Every size query would fail on a stream that is not there; say so
        // instead of reporting a walk that never happened.
        status = open_status;
    } else if (frame_count > 0) {
        const double seconds_per_frame = 1.0 / facts.frame_rate;
        const double threshold = static_cast<double>(size_limit) * 0.995;
        // 64-bit sums: a limit near 2 GiB with large frames or a high audio
        // rate would wrap 32-bit ones and never stop the walk.
        std::int64_t video_bytes = 0;
        // Not reset between frames: a failed query adds what it left here,
        // the previous frame's size.
        std::int32_t frame_bytes = 0;
        for (std::int32_t i = 0; i < frame_count; ++i) {
            status = service.frame_size(stream, i, &frame_bytes);
            video_bytes += frame_bytes;
            // Frame i carries the audio of i frame periods: frame 0 none.
            // The product is taken in this order so the truncation matches
            // the 32-bit computation wherever that one is in range.
            const double audio_bytes =
                facts.frame_rate == 0.0
                    ? 0.0
                    : std::trunc(static_cast<double>(i) * audio_kib_per_second * seconds_per_frame * 1024.0);
            if (static_cast<double>(video_bytes) + audio_bytes > threshold) {
                *frame = service.find_key_frame(stream, wrapping_sub(i, 1), KeyFrameSearch::at_or_before);
                break;
            }
        }
    }
    return status;
}

}  // namespace avi
