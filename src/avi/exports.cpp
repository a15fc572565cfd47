// The exported AVI functions: each binds the platform's AVI file service.
#include "avi/avi_info.h"
#include "avi/size_budget.h"
#include "convkit/convkit.h"
#include "platform/export_guard.h"

// Work that throws answers -1, as a call that could do nothing.
int get_avi_info(char* file_name, double* frame_rate, long* frame_count, long* duration) {
    return platform::guard_export(-1, [&] {
        return avi::avi_info(avi::default_file_service(), file_name, frame_rate, frame_count, duration);
    });
}

int get_nearest_keyframe(char* file_name, int seconds, long* key_frame, double* frame_rate) {
    return platform::guard_export(-1, [&] {
        return avi::nearest_keyframe(avi::default_file_service(), file_name, seconds, key_frame, frame_rate);
    });
}

int filesize2frame(char* file_name, long size_limit, int audio_kbps, long* frame) {
    return platform::guard_export(-1, [&] {
        return avi::filesize_to_frame(avi::default_file_service(), file_name, size_limit, audio_kbps, frame);
    });
}
