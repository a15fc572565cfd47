#include "avi/true_rate_answers.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "avi/avi_file_service.h"
#include "avi/avi_info.h"
#include "avi/size_budget.h"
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

// filesize2frame's walk at the stream's true rate, with the audio at
// AUDIO_KBPS × 1000 bits a second (the library counts whole KiB a second
// at the whole-number rate): the key frame at or before the last frame
// that still fits, nothing when every frame fits.
std::optional<std::int64_t> size_walk_at_true_rate(const std::string& path, std::int64_t size, std::int64_t audio_kbps,
                                                   const VideoRate& rate, std::int32_t frame_count) {
    AviFileService& service = default_file_service();
    service.init();
    std::optional<std::int64_t> frame;
    AviStream* stream = nullptr;
    if (service.open_video_stream(path.c_str(), &stream) == 0) {
        const double threshold = static_cast<double>(size) * 0.995;
        const double audio_per_frame = static_cast<double>(audio_kbps) * 125.0 * rate.scale / rate.rate;
        std::int64_t video_bytes = 0;
        for (std::int32_t i = 0; i < frame_count; ++i) {
            std::int32_t bytes = 0;
            if (service.frame_size(stream, i, &bytes) != 0) break;
            video_bytes += bytes;
            if (static_cast<double>(video_bytes) + std::trunc(i * audio_per_frame) > threshold) {
                frame = service.find_key_frame(stream, i - 1, KeyFrameSearch::at_or_before);
                break;
            }
        }
        service.release_stream(stream);
    }
    service.exit();
    return frame;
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

KeyFrameAnswer key_frame_at_frame_answer(const VideoCheck& check, const std::string& name, const std::string& path,
                                         std::int64_t frame) {
    KeyFrameAnswer answer;
    AviFileService& service = default_file_service();
    service.init();
    std::int64_t key_frame = -1;
    AviStream* stream = nullptr;
    const bool opened = service.open_video_stream(path.c_str(), &stream) == 0;
    if (opened) {
        const std::int32_t at = static_cast<std::int32_t>(std::min<std::int64_t>(frame, INT32_MAX));
        key_frame = service.find_key_frame(stream, at, KeyFrameSearch::at_or_before);
        // Frames before the first key frame cannot be split at: the split
        // lands on the first key frame.
        if (key_frame < 0) key_frame = service.find_key_frame(stream, at, KeyFrameSearch::at_or_after);
        service.release_stream(stream);
    }
    service.exit();
    if (!opened) {
        answer.failure = "'" + name + "' has no video stream that opens";
        return answer;
    }
    if (key_frame < 0) {
        answer.failure = "'" + name + "' has no key frame";
        return answer;
    }
    const std::optional<VideoRate> rate = read_video_rate(path);
    answer.target_frame = frame;
    if (rate) answer.frame_rate = rate->frames_per_second();
    answer.frame_rate_whole = avi_info_figures(check.facts).frame_rate;
    answer.key_frame = key_frame;
    if (rate) answer.key_frame_seconds = rate->frame_start_seconds(key_frame);
    return answer;
}

SizeAnswer size_answer(const VideoCheck& check, const std::string& name, const std::string& path,
                       std::int64_t size, const std::string& size_text, std::int32_t audio_kbps, bool true_rate) {
    SizeAnswer answer;
    long frame = kNotWritten;
    const int status = filesize_to_frame(default_file_service(), path.c_str(), size, audio_kbps, &frame);
    // A failed size query means the walk got past every frame that answers
    // without reaching the limit.
    if (status != 0 && check.frames_present < check.facts.frame_count) {
        answer.failure = incomplete_message(name, check) + ", and those fit in " + size_text;
        return answer;
    }
    if (status != 0) {
        answer.failure = "cannot read the sizes of the video frames of '" + name + "'";
        return answer;
    }
    const AviInfoFigures figures = avi_info_figures(check.facts);
    const std::optional<VideoRate> rate = read_video_rate(path);
    if (rate) answer.frame_rate = rate->frames_per_second();
    answer.frame_rate_whole = figures.frame_rate;
    answer.frame_count = figures.frame_count;
    // Nothing passed the limit: the whole video fits, and there is no frame to name.
    answer.fits = frame == kNotWritten;
    // The library answers -1 when the limit is passed before the first key
    // frame: there is no frame to name either.
    const bool none_fits = !answer.fits && frame < 0;
    if (none_fits) answer.warnings.push_back("not even the first frame fits in " + size_text);
    if (!answer.fits && !none_fits) {
        answer.frame = frame;
        if (rate) answer.frame_seconds = rate->frame_start_seconds(frame);
    }
    if (true_rate && !rate) answer.warnings.push_back("'" + name + "' gives its video no true frame rate");
    if (true_rate && rate) {
        const std::int32_t frames = std::min(check.facts.frame_count, check.frames_present);
        const std::optional<std::int64_t> true_frame = size_walk_at_true_rate(path, size, audio_kbps, *rate, frames);
        answer.true_rate_fits = !true_frame;
        if (true_frame && *true_frame >= 0) {
            answer.true_rate_frame = *true_frame;
            answer.true_rate_frame_seconds = rate->frame_start_seconds(*true_frame);
        }
    }
    return answer;
}

}  // namespace avi
