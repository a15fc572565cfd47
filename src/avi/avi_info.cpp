#include "avi/avi_info.h"

#include "avi/avi_facts.h"
#include "avi/int32_math.h"

namespace avi {

AviInfoFigures avi_info_figures(const AviFileFacts& facts) {
    AviInfoFigures figures;
    figures.frame_rate = facts.frame_rate;
    // dwLength keeps its 32-bit meaning: a count past 2^31 reads as the
    // negative number a 32-bit long holds.
    figures.frame_count = static_cast<std::int32_t>(facts.frame_count);
    figures.duration = facts.frame_rate == 0.0
                           ? 0
                           : to_int32_like_x86(static_cast<double>(facts.frame_count) / facts.frame_rate);
    return figures;
}

int avi_info(AviFileService& service, const char* name, double* frame_rate, long* frame_count,
             long* duration) {
    const AviInfoFigures figures = avi_info_figures(read_avi_file_facts(service, name));
    *frame_rate = figures.frame_rate;
    *frame_count = figures.frame_count;
    *duration = figures.duration;
    return 0;
}

int nearest_keyframe(AviFileService& service, const char* name, std::int32_t seconds, long* key_frame,
                     double* frame_rate) {
    *frame_rate = 1.0;
    // When the file does not open its facts still carry the rate 1.0, and
    // the search goes on at that rate: the target frame is then `seconds`.
    const AviFileFacts facts = read_avi_file_facts(service, name);
    *frame_rate = facts.frame_rate;

    const ServiceScope scope(service);
    OpenedStream opened(service);
    if (service.open_video_stream(name, opened.receive()) == 0) {
        AviStream* const stream = opened.get();
        const std::int32_t target =
            seconds <= 0 ? 0 : to_int32_like_x86(static_cast<double>(seconds) * facts.frame_rate);
        // Both searches start one frame away from the target, so the target
        // itself is never the answer, even when it is a key frame.
        const std::int32_t previous =
            service.find_key_frame(stream, wrapping_sub(target, 1), KeyFrameSearch::at_or_before);
        const std::int32_t next = service.find_key_frame(stream, wrapping_add(target, 1), KeyFrameSearch::at_or_after);
        *key_frame = wrapping_distance(next, target) <= wrapping_distance(previous, target) ? next : previous;
    }
    return 0;
}

}  // namespace avi
