#include "avi/video_check.h"

namespace avi {
namespace {

// The frames present are a prefix of the promised ones: the first position
// whose size query fails, searched for by halves.
std::uint32_t count_present(AviFileService& service, AviStream* stream, std::uint32_t frame_count) {
    std::uint32_t present = 0, missing = frame_count;  // [0, present) answer; missing and on do not
    std::int32_t bytes = 0;
    while (present < missing) {
        const std::uint32_t middle = present + (missing - present) / 2;
        if (middle > INT32_MAX || service.frame_size(stream, static_cast<std::int32_t>(middle), &bytes) != 0) {
            missing = middle;
        } else {
            present = middle + 1;
        }
    }
    return present;
}

}  // namespace

VideoCheck check_video(AviFileService& service, const char* name) {
    VideoCheck check;
    service.init();
    AviFile* file = nullptr;
    if (service.open_file(name, &file) != 0) {
        service.exit();
        return check;
    }
    AviFileInfo info;
    service.file_info(file, &info);
    check.status = VideoStatus::no_video;
    check.facts = facts_from_info(info);
    AviStream* stream = nullptr;
    if (service.get_video_stream(file, &stream) == 0) {
        check.status = VideoStatus::video;
        check.frames_present =
            service.file_cut_short(file) ? count_present(service, stream, info.dwLength) : info.dwLength;
        service.release_stream(stream);
    }
    service.release_file(file);
    service.exit();
    return check;
}

}  // namespace avi
