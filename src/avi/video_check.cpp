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
    const ServiceScope scope(service);
    OpenedFile file(service);
    if (service.open_file(name, file.receive()) != 0) return check;
    AviFileInfo info;
    service.file_info(file.get(), &info);
    check.status = VideoStatus::no_video;
    check.facts = facts_from_info(info);
    OpenedStream stream(service);
    if (service.get_video_stream(file.get(), stream.receive()) == 0) {
        check.status = VideoStatus::video;
        check.frames_present = service.file_cut_short(file.get()) ? count_present(service, stream.get(), info.dwLength)
                                                                  : info.dwLength;
    }
    return check;
}

}  // namespace avi
