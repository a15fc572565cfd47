#include "avi/true_rate_answers.h"

#include <algorithm>
#include <climits>

#include "avi/avi_file_service.h"
#include "avi/avi_info.h"
#include "avi/video_rate.h"

namespace avi {
namespace {

// The library writes 32-bit frame numbers; this one it never writes.
constexpr long kNotWritten = LONG_MIN;

// The first key frame of the first video stream, -1 when there is none: the
// key frame that frame 0 belongs to.
std::int32_t first_key_frame(const std::string& path) {
    AviFileService& service = default_file_service();
    service.init();
    std::int32_t key_frame = -1;
    AviStream* stream = nullptr;
    if (service.open_video_stream(path.c_str(), &stream) == 0) {
        key_frame = service.find_key_frame(stream, 0, KeyFrameSearch::at_or_after);
        service.release_stream(stream);
    }
    service.exit();
    return key_frame;
}

// The key frame nearest to `target` by the library's rule (the nearer of
// those before and after it, never the target itself, the later on a tie),
// and at the start frame 0's key frame; -1 when the stream has none.
std::int64_t nearest_key_frame_to(const std::string& path, std::int64_t target) {
    if (target <= 0) return first_key_frame(path);
    AviFileService& service = default_file_service();
    service.init();
    std::int64_t key_frame = -1;
    AviStream* stream = nullptr;
    if (service.open_video_stream(path.c_str(), &stream) == 0) {
        const std::int32_t at = static_cast<std::int32_t>(std::min<std::int64_t>(target, INT32_MAX - 1));
        const std::int64_t previous = service.find_key_frame(stream, at - 1, KeyFrameSearch::at_or_before);
        const std::int64_t next = service.find_key_frame(stream, at + 1, KeyFrameSearch::at_or_after);
        if (previous < 0 || (next >= 0 && next - target <= target - previous)) key_frame = next;
        else key_frame = previous;
        if (key_frame < 0) key_frame = previous;
        service.release_stream(stream);
    }
    service.exit();
    return key_frame;
}

}  // namespace

KeyFrameAnswer key_frame_answer(const std::string& name, const std::string& path,
                                std::int32_t seconds, bool true_rate) {
    KeyFrameAnswer answer;
    long key_frame = kNotWritten;
    double frame_rate = 0;
    nearest_keyframe(default_file_service(), path.c_str(), seconds, &key_frame, &frame_rate);
    if (key_frame == kNotWritten) {
        answer.failure = "'" + name + "' has no video stream that opens";
        return answer;
    }
    // The library's search never answers the target frame itself, so at the
    // start (target 0) it finds no key frame before and answers -1: the key
    // frame that frame 0 belongs to is the first one.
    if (key_frame < 0) key_frame = first_key_frame(path);
    if (key_frame < 0) {
        answer.failure = "'" + name + "' has no key frame";
        return answer;
    }
    const std::optional<VideoRate> rate = read_video_rate(path);
    answer.target_frame = static_cast<std::int64_t>(seconds * frame_rate);
    if (rate) answer.frame_rate = rate->frames_per_second();
    answer.frame_rate_whole = frame_rate;
    answer.key_frame = key_frame;
    if (rate) answer.key_frame_seconds = rate->frame_start_seconds(key_frame);
    if (true_rate && !rate) answer.warning = "'" + name + "' gives its video no true frame rate";
    if (true_rate && rate) {
        // The frame shown at the time, at the true rate, and its nearest key
        // frame by the library's rule.
        const std::int64_t target = static_cast<std::int64_t>(seconds) * rate->rate / rate->scale;
        answer.true_rate_target_frame = target;
        const std::int64_t true_key_frame = nearest_key_frame_to(path, target);
        if (true_key_frame >= 0) {
            answer.true_rate_key_frame = true_key_frame;
            answer.true_rate_key_frame_seconds = rate->frame_start_seconds(true_key_frame);
        }
    }
    return answer;
}

}  // namespace avi
