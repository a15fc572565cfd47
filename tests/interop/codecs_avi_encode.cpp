/*
 * Builds the ffmpeg command for a one-frame AVI and works out that frame's raw size, both from the
 * same choice of picture size by encoder name.
 */
#include "codecs_avi_encode.h"

namespace codecs_interop {
namespace {

struct Frame {
    int width, height;
    const char* pixel_format;
};

Frame frame_for(const std::string& encoder) {
    if (encoder == "dvvideo") return {720, 480, "yuv411p"};
    return {176, 144, "yuv420p"};
}

}  // namespace

std::vector<std::string> encode_command(const std::string& encoder, const std::string& output) {
    const Frame frame = frame_for(encoder);
    const std::string size = std::to_string(frame.width) + "x" + std::to_string(frame.height);
    return {"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "color=size=" + size + ":d=0.2:r=5",
            "-frames:v", "1", "-pix_fmt", frame.pixel_format, "-strict", "-2", "-c:v", encoder, "-b:v", "500k",
            "-f", "avi", output};
}

long raw_frame_bytes(const std::string& encoder) {
    const Frame frame = frame_for(encoder);
    // 4:2:0 takes 12 bits a pixel: 176 * 144 * 3 / 2 = 38016 bytes. 4:1:1 takes as many, so the DV
    // frame's 518400 comes from the same formula.
    return static_cast<long>(frame.width) * frame.height * 3 / 2;
}

}  // namespace codecs_interop
